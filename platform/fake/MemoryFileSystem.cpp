#include "platform/fake/MemoryFileSystem.h"

#include <utility>

namespace km::fake {

bool MemoryFileSystem::fileExists(std::string_view path) const {
    return files_.contains(path);
}

std::optional<std::string> MemoryFileSystem::read(std::string_view path,
                                                  std::string& whyNot) const {
    ++readCount_;
    std::optional<std::string> bytes = unreadable_.contains(path) ? std::nullopt : contents(path);
    if (!bytes) whyNot = unreadable_.contains(path) ? "没有权限" : "文件不存在";
    return bytes;
}

Status MemoryFileSystem::replaceFile(std::string_view path, std::string_view bytes) {
    ++replaceCount_;
    if (unwritable_.contains(path)) {
        std::string why = "无法写入文件 ";
        why.append(path).append("：模拟的写入失败");
        return Status::failure(std::move(why));
    }
    setFile(path, bytes);
    return Status::success();
}

void MemoryFileSystem::setFile(std::string_view path, std::string_view bytes) {
    files_.insert_or_assign(std::string(path), std::string(bytes));
}

void MemoryFileSystem::removeFile(std::string_view path) {
    auto found = files_.find(path);
    if (found != files_.end()) files_.erase(found);
}

std::optional<std::string> MemoryFileSystem::contents(std::string_view path) const {
    auto found = files_.find(path);
    if (found == files_.end()) return std::nullopt;
    return found->second;
}

void MemoryFileSystem::failReadsOf(std::string_view path) {
    unreadable_.emplace(path);
}

void MemoryFileSystem::failReplacementsOf(std::string_view path) {
    unwritable_.emplace(path);
}

void MemoryFileSystem::clearFailures() {
    unreadable_.clear();
    unwritable_.clear();
}

}  // namespace km::fake
