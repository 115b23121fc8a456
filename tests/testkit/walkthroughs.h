#pragma once
// The scripted input of the bundled games' walkthroughs (played_input.h), shared by the tests
// that play them through and those that want what such plays reach.
#include <string>

namespace testkit::story {

// Return takes New game, lit on the title; then Return every 12 passes (the rest of a page,
// then the next); at each of the two choices Down lights the first option (a second Down the
// second option) and Return takes it.
std::string keyboardRun(int first, int second, int until = 824);
// A click on New game; then clicks on the scene every 12 passes; at each choice the pointer
// goes to the option (1 or 2) and a click takes it.
std::string mouseRun(int first, int second, int until = 800);
// Keys: up to page 6 (by the river, Ren's first line); S, Right and Down go to slot 4 and
// Return saves; three pages on; A, Right, Down and Return load slot 4.
std::string slotsByKeys(bool load = true);
// The mouse: the Save button, a click on slot 4; three pages on; the Load button, slot 4.
std::string slotsByMouse();
// New game, M opens the map on the first page, Right goes to the PIN-th pin (0 stays on the
// first) and Return at pass 110 chooses its place.
std::string mapPin(int pin);

}  // namespace testkit::story

namespace testkit::tour {

// Return skips the movie and Return takes Start, where the pointer starts; two presses a
// page (the rest of the text, then the page end); S on page 3, Page Up and X open and close
// the backlog on page 4, A on page 5 loads page 3 back; on to the choice, Down and Return
// take "Yes"; the garden, the ending, the title, and a second play up to the choice.
std::string keyboardRun();
// A click skips the movie and one on Start starts; S on page 2, a right click hides the
// window and a click shows it; C opens the map on page 3, pointing at Aki's pin in the garden
// opens her portrait and a click chooses her, the page of her place names it and a click goes
// back; the wheel opens the backlog on page 4 and a right click closes it; the pointer on "No"
// (right of its text) and a click take it; the room, the ending, the title, and Continue loads
// page 2 back.
std::string mouseRun();

}  // namespace testkit::tour
