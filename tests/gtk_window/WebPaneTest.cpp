#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "platform/core/GamePage.h"
#include "platform/gtk/controls/WebPane.h"
#include "platform/gtk/testing/GtkTestSupport.h"
#include "platform/gtk/window/ExactLayout.h"

namespace km::gtk {
namespace {

using testing::pumpFor;
using testing::pumpUntil;

constexpr int kLeft = 50;
constexpr int kTop = 40;

std::string titleOf(GtkWidget* pane) {
    const gchar* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(pane));
    return title ? title : "";
}

// Windows a page could have opened: normal top-level windows (not the popups that GTK keeps for
// tooltips and menus).
std::size_t toplevelCount() {
    GList* windows = gtk_window_list_toplevels();
    std::size_t count = 0;
    for (GList* item = windows; item != nullptr; item = item->next) {
        if (gtk_window_get_window_type(GTK_WINDOW(item->data)) == GTK_WINDOW_TOPLEVEL) ++count;
    }
    g_list_free(windows);
    return count;
}

// The web processes this test program has started and that still run.
std::set<int> webProcesses() {
    std::set<int> found;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || line.find("(WebKitWebProces") == std::string::npos)
            continue;
        int parent = 0;
        char state = 0;
        std::istringstream(line.substr(close + 1)) >> state >> parent;
        if (parent == getpid()) found.insert(pid);
    }
    closedir(proc);
    return found;
}

// Each test has a folder with its pages and a stand-in for xdg-open that writes down what it
// was asked to open, first on PATH.
class WebPaneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.write("xdg-open",
                      "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened\"\n");
        chmod(folder_.file("xdg-open").c_str(), 0755);
        oldPath_ = g_getenv("PATH") ? g_getenv("PATH") : "";
        g_setenv("PATH", (folder_.path() + ":" + oldPath_).c_str(), TRUE);
        window_ = testing::testWindow(kLeft, kTop, 400, 300);
        layout_ = exactLayoutNew();
        gtk_container_add(GTK_CONTAINER(window_), layout_);
    }
    void TearDown() override {
        gtk_widget_destroy(window_);
        g_setenv("PATH", oldPath_.c_str(), TRUE);
    }

    std::string page(const std::string& name, const std::string& html) {
        folder_.write(name, html);
        return "file://" + folder_.file(name);
    }

    GtkWidget* showPane(const std::string& address, const platform::Rect& rect = {0, 0, 400, 300}) {
        GtkWidget* pane = webPaneNew(address);
        exactLayoutPut(layout_, pane, rect);
        gtk_widget_show_all(window_);
        return pane;
    }

    bool waitForTitle(GtkWidget* pane, const std::string& title) {
        return pumpUntil([&] { return titleOf(pane) == title; });
    }

    testing::TempFolder folder_;
    std::string oldPath_;
    GtkWidget* window_ = nullptr;
    GtkWidget* layout_ = nullptr;
};

TEST_F(WebPaneTest, LoadsItsAddressAndKeepsItAsGiven) {
    const std::string address = page("a.html", "<title>first</title>");
    GtkWidget* pane = showPane(address);
    EXPECT_TRUE(waitForTitle(pane, "first"));
    EXPECT_EQ(webPaneAddress(pane), address);

    const std::string next = page("b.html", "<title>second</title>");
    webPaneNavigate(pane, next);
    EXPECT_TRUE(waitForTitle(pane, "second"));
    EXPECT_EQ(webPaneAddress(pane), next);
}

TEST_F(WebPaneTest, RedirectedAddressLoadsTheOtherPageEveryTime) {
    const std::string game = "https://www.morvane.example/zenkaro/v21/game.html";
    platform::redirectAddress(game, page("game.html", "<title>local game</title>"));
    GtkWidget* pane = showPane(game);
    EXPECT_TRUE(waitForTitle(pane, "local game"));
    EXPECT_EQ(webPaneAddress(pane), game);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(pane), "<title>elsewhere</title>", nullptr);
    ASSERT_TRUE(waitForTitle(pane, "elsewhere"));
    webPaneNavigate(pane, game);
    EXPECT_TRUE(waitForTitle(pane, "local game"));
}

TEST_F(WebPaneTest, NewWindowLinksOpenInTheSystemBrowserOnly) {
    const std::string html =
        "<title>links</title><style>body{margin:0} a{display:block;height:100px}</style>"
        "<a target=_blank href='https://www.example.org/news?id=1'>web</a>"
        "<a target=_blank href='file:///etc/passwd'>file</a>"
        "<a target=_blank href='mailto:someone@example.org'>mail</a>";
    GtkWidget* pane = showPane(page("links.html", html));
    ASSERT_TRUE(waitForTitle(pane, "links"));
    pumpFor(std::chrono::milliseconds(300));
    const std::size_t windowsBefore = toplevelCount();

    for (int row : {0, 1, 2}) testing::clickAt(kLeft + 20, kTop + 50 + 100 * row);
    ASSERT_TRUE(
        pumpUntil([&] { return folder_.read("opened").find("mailto:") != std::string::npos; }));
    pumpFor(std::chrono::milliseconds(300));

    EXPECT_EQ(folder_.read("opened"),
              "https://www.example.org/news?id=1\nmailto:someone@example.org\n");
    EXPECT_EQ(toplevelCount(), windowsBefore);
    EXPECT_EQ(titleOf(pane), "links");  // the pane itself stayed on its page
}

TEST_F(WebPaneTest, ScriptDialogsCloseSilently) {
    const std::string html =
        "<title>before</title><script>onload=function(){alert('x');"
        "var c=confirm('y');var p=prompt('z');document.title='after:'+c+':'+p;}</script>";
    const std::size_t windowsBefore = toplevelCount();
    GtkWidget* pane = showPane(page("dialogs.html", html));
    EXPECT_TRUE(waitForTitle(pane, "after:false:null"));
    EXPECT_EQ(toplevelCount(), windowsBefore + 0);
}

// The game pane's way: larger than its opening and placed above and left of it.
TEST_F(WebPaneTest, PaneAtANegativeOffsetPaintsItsWholeOpening) {
    GtkWidget* pane =
        showPane(page("red.html", "<title>red</title><body style='margin:0;background:#f00'>"),
                 {-20, -40, 300, 200});
    ASSERT_TRUE(waitForTitle(pane, "red"));
    pumpFor(std::chrono::milliseconds(500));
    auto red = [&](int x, int y) {
        GdkPixbuf* pixel = gdk_pixbuf_get_from_window(gtk_widget_get_window(window_), x, y, 1, 1);
        const guchar* p = gdk_pixbuf_get_pixels(pixel);
        const bool isRed = p[0] == 255 && p[1] == 0 && p[2] == 0;
        g_object_unref(pixel);
        return isRed;
    };
    // The opening is x 0 to 280, y 0 to 160 of the window.
    for (const auto& [x, y] : {std::pair{1, 1}, {279, 1}, {1, 159}, {279, 159}, {140, 130}})
        EXPECT_TRUE(red(x, y)) << x << "," << y;
    EXPECT_FALSE(red(281, 100));
    EXPECT_FALSE(red(100, 161));
}

// What a script of the page gives back, as text.
std::string evaluate(GtkWidget* pane, const std::string& script) {
    struct Answer {
        bool done = false;
        std::string text;
    } answer;
    webkit_web_view_evaluate_javascript(
        WEBKIT_WEB_VIEW(pane), script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            auto& reply = *static_cast<Answer*>(data);
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
            if (value != nullptr) {
                gchar* text = jsc_value_to_string(value);
                reply.text = text ? text : "";
                g_free(text);
                g_object_unref(value);
            }
            reply.done = true;
        },
        &answer);
    pumpUntil([&] { return answer.done; });
    return answer.text;
}

// A port of this machine that nothing listens on (it was free a moment ago), so that a load from
// it fails at once.
int closedPort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

// The pane shows our page where the pane shows, not under the part its offset hides.
TEST_F(WebPaneTest, PageThatCannotBeLoadedShowsOursInTheShownPart) {
    GtkWidget* pane = webPaneNew("");
    webPaneOnShownPart(pane, [] { return platform::Rect{20, 18, 280, 40}; });
    exactLayoutPut(layout_, pane, {-20, -18, 300, 200});
    gtk_widget_show_all(window_);
    const std::string address = "http://127.0.0.1:" + std::to_string(closedPort()) + "/game.html";
    webPaneNavigate(pane, address);
    ASSERT_TRUE(waitForTitle(pane, "无法打开页面")) << titleOf(pane);
    const std::string lines = evaluate(pane, "document.querySelector('div').innerText");
    EXPECT_EQ(lines.substr(0, lines.find('\n')), "无法打开页面：" + address);
    EXPECT_NE(lines.find("服务器拒绝连接"), std::string::npos) << lines;
    EXPECT_NE(lines.find("F5"), std::string::npos) << lines;
    EXPECT_EQ(evaluate(pane,
                       "var r=document.querySelector('div').getBoundingClientRect();"
                       "[r.left,r.top,r.width,r.height].join(',')"),
              "20,18,280,40");
    EXPECT_EQ(webPaneAddress(pane), address);
}

// The main windows hold three panes: they share one web process instead of starting three.
TEST_F(WebPaneTest, PanesOfTheProgramShowTheirPagesFromOneWebProcess) {
    const std::set<int> before = webProcesses();
    std::vector<GtkWidget*> panes;
    for (int index = 0; index < 3; ++index) {
        const std::string name = "pane" + std::to_string(index);
        panes.push_back(showPane(page(name + ".html", "<title>" + name + "</title>"),
                                 {index * 130, 0, 130, 300}));
    }
    for (int index = 0; index < 3; ++index)
        EXPECT_TRUE(
            waitForTitle(panes[static_cast<std::size_t>(index)], "pane" + std::to_string(index)));
    std::set<int> started;
    for (int pid : webProcesses())
        if (!before.contains(pid)) started.insert(pid);
    EXPECT_LE(started.size(), 1u) << "web processes started for three panes";
}

TEST_F(WebPaneTest, KeysReachThePageWhileItHasTheFocus) {
    const std::string html =
        "<title>keys:</title><script>addEventListener('keydown',function(e){"
        "document.title+=(e.key==' '?'Space':e.key);});</script><body style='height:280px'></body>";
    GtkWidget* pane = showPane(page("keys.html", html));
    ASSERT_TRUE(waitForTitle(pane, "keys:"));
    testing::clickAt(kLeft + 200, kTop + 150);
    ASSERT_TRUE(pumpUntil([&] { return gtk_widget_has_focus(pane); }));
    testing::typeKeys("c j F5 space");
    EXPECT_TRUE(waitForTitle(pane, "keys:cjF5Space")) << titleOf(pane);
}

TEST_F(WebPaneTest, KnowsWhenATextFieldOfItsPageOrOfAFrameHasTheFocus) {
    const std::string html =
        "<title>fields</title><body style='margin:0;height:260px'>"
        "<input id=text style='position:absolute;left:0;top:0;width:150px;height:30px'>"
        "<div contenteditable style='position:absolute;left:200px;top:0;width:150px;height:30px'>"
        "edit</div>"
        "<input type=checkbox style='position:absolute;left:0;top:50px;width:30px;height:30px'>"
        "<input readonly style='position:absolute;left:200px;top:50px;width:150px;height:30px'>"
        "<textarea style='position:absolute;left:0;top:100px;width:150px;height:40px'></textarea>"
        "<iframe srcdoc=\"<body style='margin:0'><input style='width:140px;height:30px'></body>\" "
        "style='position:absolute;left:200px;top:100px;width:160px;height:50px;border:0'>"
        "</iframe></body>";
    GtkWidget* pane = showPane(page("fields.html", html), {0, 0, 400, 250});
    GtkWidget* entry = gtk_entry_new();
    exactLayoutPut(layout_, entry, {0, 260, 400, 30});
    gtk_widget_show_all(window_);
    std::vector<bool> heard;
    webPaneOnTextFieldFocus(pane, [&](bool focused) { heard.push_back(focused); });
    ASSERT_TRUE(waitForTitle(pane, "fields"));
    pumpFor(std::chrono::milliseconds(500));

    struct Step {
        const char* what;
        int x;
        int y;
        bool focused;
    };
    const Step steps[] = {
        {"text input", 70, 15, true},
        {"empty page", 100, 200, false},
        {"contenteditable", 270, 15, true},
        {"checkbox", 15, 65, false},
        {"textarea", 70, 120, true},
        {"read-only input", 270, 65, false},
        {"input of a frame", 260, 115, true},
        {"empty page again", 100, 200, false},
        {"text input again", 70, 15, true},
        {"entry beside the pane", 200, 275, false},
        {"back into the text input", 70, 15, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        testing::clickAt(kLeft + step.x, kTop + step.y);
        EXPECT_TRUE(pumpUntil([&] { return webPaneTextFieldFocused(pane) == step.focused; },
                              std::chrono::seconds(3)));
        pumpFor(std::chrono::milliseconds(150));
        EXPECT_EQ(webPaneTextFieldFocused(pane), step.focused);
    }
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false, true, false, true, false, true,
                                        false, true}));
}

}  // namespace
}  // namespace km::gtk
