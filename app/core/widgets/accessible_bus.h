#pragma once

namespace velmora::widgets {

// Two rules of what the desktop's accessibility bus gives a screen reader, kept in one place
// for every window of the application:
// - A screen reader's Press (and Toggle) on any button of the toolkit, standard or drawn
//   (Button, ToolButton, RoundButton, CheckBox, an ItemDelegate row, TapArea), presses it
//   once, as Space does from the keyboard: down, then let go, so a checkable one changes its
//   check and says so, and its click handlers run once. This toolkit lists Press for a button
//   on the bus but does nothing when it comes, unless the button answers it itself; a button
//   that answers it itself (Accessible.onPressAction) keeps its own answer alone.
// - A text or a button named by the words it shows is read with Persian digits (a reader says
//   "2" in English), whatever digits it draws ("1 فیلتر", a step's number, a count from the
//   service). A name given in QML stays as given.
// Installed once as the application starts (again by each WindowKeys, which keeps it linked
// in; a second call does nothing).
void installAccessibleBus();

}  // namespace velmora::widgets
