#pragma once

namespace velmora::widgets {

// A screen reader's Press (and Toggle) on any button of the toolkit, standard or drawn
// (Button, ToolButton, RoundButton, CheckBox, an ItemDelegate row, TapArea), presses it once,
// as Space does from the keyboard: down, then let go, so a checkable one changes its check and
// says so, and its click handlers run once. This toolkit lists Press for a button on the
// accessibility bus but does nothing when it comes, unless the button answers it itself; a
// button that answers it itself (Accessible.onPressAction) keeps its own answer.
// Installed once for the whole application as it starts (again by each WindowKeys, which
// keeps it linked in; a second call does nothing).
void installAccessiblePress();

}  // namespace velmora::widgets
