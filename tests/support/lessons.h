// Small tutorials in the text form that tests of more than one folder play.
#pragma once

namespace vk::test {

// Six stops, a commentary box among them (the third); the screen changes at each, and
// there are delays to retime (5 ticks after Enter, 40 before the rule).
inline constexpr const char* six_stop_lesson = R"(
rect 1,1 80x25 " "
rectcolor 1,1 80x25 07
text 1,1 "$ ls"
cursor 1,5
key l
text 2,1 "one two three"
cursor 3,1
key Enter
delay 5
text 3,1 "$ cat one"
commentary 20x3 at 10,10 "about cat"
key Space
text 4,1 "hello"
delay 40
hline 5,1 80 "-"
key q
move 640 from 5,1 to 1,1
key Esc
text 1,1 "bye"
)";
inline constexpr int six_stop_lesson_stops = 6;

}  // namespace vk::test
