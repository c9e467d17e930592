#pragma once

struct _XDisplay;
union _XEvent;

namespace km::gtk {

// Copies of the program on one display hold keys one at a time: the copy that holds any owns
// the selection KEYMAPPER_INPUT_S<screen> of the display, and another copy can hold none while
// it does (its remap mode starts with none and names them as keys another program holds).
//
// Why not both: XTest input carries no sender, so a copy's keys reach another copy's grabs as
// the user's do, and two copies whose bindings feed each other (J sends C in one, C sends J in
// the other) would answer each other for ever. Telling the keys apart by announcing them would
// rest on the order of events across two connections, which a keyboard frozen by one copy's
// grab reorders; a single copy that holds keys cannot be fooled. The selection goes with the
// connection, so a copy that crashes leaves it to the next.
class XCopyClaim {
  public:
    // Its window, and the selection, go with the connection.
    explicit XCopyClaim(_XDisplay* display);
    XCopyClaim(const XCopyClaim&) = delete;
    XCopyClaim& operator=(const XCopyClaim&) = delete;

    // Owns the selection, if no other client does: true when this copy holds it now.
    bool take();
    void giveUp();
    bool held() const { return held_; }
    // A selection event of the connection: true when it was one (another client took the
    // selection from us, or asked for its contents, which it has none of).
    bool follow(const _XEvent& event);

  private:
    _XDisplay* display_;
    unsigned long window_ = 0;
    unsigned long selection_ = 0;
    bool held_ = false;
};

}  // namespace km::gtk
