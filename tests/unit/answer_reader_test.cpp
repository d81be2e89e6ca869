/*
 * Runs the answer reader inside the whole set of services on a fake platform and looks at what it
 * leaves behind: screen, cursor, bells, redirected output and the stored answer. A test queues its
 * keys or bytes first, then Session::run starts the program with the test's code as the menu
 * cycle. The run stops when the cycle is done, when the program ends itself, or when the script
 * has no more keys, and the Ending tells which. The cycle travels through one variable shared by
 * the file, so runs cannot overlap.
 */
#include "services/answer_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "services/services.h"
#include "support/fake_platform.h"
#include "support/key_names.h"
#include "support/screen_text.h"

namespace {

std::string text(const AnswerString& s) { return std::string(s.text()); }

// The text must fit in bytes, and its length in one byte: 255 characters at most, as 256 would be
// stored as length 0.
AnswerString answerOf(std::string_view s) {
  AnswerString a;
  std::copy(s.begin(), s.end(), a.bytes.begin());
  a.length = static_cast<std::uint8_t>(s.size());
  return a;
}

// Error messages show this pair in hexadecimal as 1234:0056, which the redirected output tests
// below compare.
constexpr CallSite kSite{0x1234, 0x0056};

// StartUp takes a plain function; the test's cycle is handed over here.
std::function<void(Services&)> runningCycle;

// WaitingForKey means that the typed keys ran out while the reader still wanted one, which is how
// a test looks at a half-edited line.
enum class Ending { Returned, ProgramEnded, WaitingForKey };

// One run of the program on a fake platform, its menu cycle given by the
// test.
struct Session {
  // Runs the program with `cycle` as its menu cycle; the program ends after
  // it, or inside it.
  Ending run(std::function<void(Services&)> cycle) {
    // ProgramEnded is also thrown when the program ends normally after its cycle, so the exception
    // alone cannot tell whether the cycle was finished; this flag can.
    bool returned = false;
    runningCycle = [&](Services& s) {
      cycle(s);
      returned = true;
    };
    try {
      services.lifecycle.StartUp(services,
                                 [](Services& s) { runningCycle(s); });
    } catch (const ProgramEnded&) {
      return returned ? Ending::Returned : Ending::ProgramEnded;
    } catch (const ScriptExhausted&) {
      return Ending::WaitingForKey;
    }
    return Ending::Returned;
  }

  // The menu's call, behind `before`: "?" and a blank, a line end, one item.
  Ending read(std::string before = "") {
    return run([this, before](Services& s) {
      s.console.writeText(before);
      readInto(s);
    });
  }

  // The cursor is noted at once, before the program goes on to its end. If readAnswer throws, both
  // notes keep their initial values.
  void readInto(Services& s, AnswerRequest request = {}) {
    AnswerString* items[] = {&answer};
    s.answerReader.readAnswer(kSite, request, items);
    after = s.console.cursor();
    cursorShownAfter = platform.cursorShown;
  }

  void type(const Keys& keys) {
    for (const std::string& name : keys) platform.typeKey(key(name));
  }

  // Without a carriage return in the bytes, the reader meets the end of the input instead of a
  // finished line. The cast keeps bytes such as 0xE0 positive where char is signed.
  void feed(std::string_view bytes) {
    platform.inputRedirected = true;
    for (char c : bytes)
      platform.standardInput.push_back(static_cast<std::uint8_t>(c));
  }

  // The first `count` rows of the screen as text.
  std::string rows(int count) const {
    const std::string screen = ScreenText(platform);
    std::size_t end = 0;
    // Each turn moves end behind one more line feed: for "Pick?\n\n" it goes 0, 6, 7. The count
    // must not exceed the rows in the text, since a failed find gives npos and npos + 1 is 0.
    for (int i = 0; i < count; ++i) end = screen.find('\n', end) + 1;
    return screen.substr(0, end);
  }

  // Declared before services, which is built on it and so must be constructed later and destroyed
  // earlier.
  FakePlatform platform;
  Services services{platform};
  // An older value, so that an answer left untouched differs from one set to empty.
  AnswerString answer = answerOf("old");
  ScreenPosition after;
  bool cursorShownAfter = true;
};

struct AnswerCase {
  Keys keys;
  std::string answer;
};

// Alt with the keypad's 224, 240 and 253: the kind of keyboard the
// platform reports decides which of them are characters.
TEST(AnswerReader, TheKeyboardsKindDecidesWhichCodesCanBeTyped) {
  // The standard keyboard lets 224 and 240 through and the enhanced one neither; 253 is dropped by
  // both.
  for (const auto& [keyboard, answer] :
       {std::pair{KeyboardKind::Standard, std::string("\xE0\xF0")},
        std::pair{KeyboardKind::Enhanced, std::string()}}) {
    Session s;
    s.platform.keyboard = keyboard;
    for (std::uint8_t code : {0xE0, 0xF0, 0xFD}) s.platform.typeKey({code, 0});
    s.type({"Enter"});
    EXPECT_EQ(s.read(), Ending::Returned);
    EXPECT_EQ(text(s.answer), answer) << int(keyboard);
  }
}

TEST(AnswerReader, EnterOnAnEmptyLineGoesToTheNextRowAndHidesTheCursor) {
  Session s;
  s.type({"Enter"});
  EXPECT_EQ(s.read("Pick"), Ending::Returned);
  EXPECT_EQ(s.rows(2), "Pick?\n\n");
  EXPECT_EQ(s.after, (ScreenPosition{2, 1}));
  EXPECT_FALSE(s.cursorShownAfter);
  EXPECT_EQ(s.platform.bells, 0);
}

TEST(AnswerReader, ALineThatDoesNotFitIsAskedForAgainBelowTheMessage) {
  Session s;
  // For a single item the comma makes one value too many. Ins is pressed so that the overwrite
  // cursor checked below proves the mode was reset for the new line.
  s.type(chars("1,2") + Keys{"Ins", "Enter"});
  EXPECT_EQ(s.read("Pick"), Ending::WaitingForKey);
  EXPECT_EQ(s.rows(5),
            "Pick? 1,2\n"
            "\n"
            "Redo from start\n"
            "?\n"
            "\n");
  // A new line: empty, at column 3 behind "? ", in overwrite mode; the
  // answer has not been touched.
  EXPECT_EQ(s.platform.cursorAt, (ScreenPosition{4, 3}));
  EXPECT_TRUE(s.platform.cursorShown);
  EXPECT_EQ(s.platform.cursorShape, CursorShape::Overwrite);
  EXPECT_EQ(text(s.answer), "old");

  Session again;
  again.type(chars(",") + Keys{"Enter"} + chars("7") + Keys{"Enter"});
  EXPECT_EQ(again.read(), Ending::Returned);
  EXPECT_EQ(text(again.answer), "7");
  EXPECT_EQ(again.rows(5), "? ,\n\nRedo from start\n? 7\n\n");
}

TEST(AnswerReader, BellsForRefusedKeysOnly) {
  Session s;
  // Three of the six keys before Enter ring, and none of the six leaves text in the line.
  s.type({"F1", "Ctrl+Del", "Alt+Backspace", "Up", "Alt+A", "Ctrl+G", "Enter"});
  EXPECT_EQ(s.read(), Ending::Returned);
  EXPECT_EQ(s.platform.bells, 3);
  EXPECT_EQ(text(s.answer), "");
}

TEST(AnswerReader, ALineLongerThanTheRowWrapsAndLeftGoesBackUp) {
  Session s;
  const std::string line(79, 'a');  // columns 3 to 80, then 1 of row 2
  s.type(chars(line) + Keys{"Left"});
  EXPECT_EQ(s.read(), Ending::WaitingForKey);
  EXPECT_EQ(s.rows(2), "? " + std::string(78, 'a') + "\na\n");
  EXPECT_EQ(s.platform.cursorAt, (ScreenPosition{2, 1}));

  Session up;
  // From column 2 of row 2 the first Left reaches column 1 and the second has to cross to column
  // 80 of the row above.
  up.type(chars(line) + Keys{"Left", "Left"});
  up.read();
  EXPECT_EQ(up.platform.cursorAt, (ScreenPosition{1, 80}));
}

TEST(AnswerReader, ACursorPastTheLastColumnShowsAtTheStartOfTheNextRow) {
  Session full;  // the line ends exactly in column 80
  full.type(chars(std::string(78, 'b')));
  full.read();
  EXPECT_EQ(full.platform.cursorAt, (ScreenPosition{2, 1}));
  EXPECT_EQ(full.rows(2), "? " + std::string(78, 'b') + "\n\n");

  Session prompt;  // "?" and its blank end in column 80
  prompt.type(chars("x"));
  // 78 dashes, the question mark and its blank fill all 80 columns, so the x lands in column 1 of
  // row 2.
  prompt.read(std::string(78, '-'));
  EXPECT_EQ(prompt.rows(2), std::string(78, '-') + "?\nx\n");
  EXPECT_EQ(prompt.platform.cursorAt, (ScreenPosition{2, 2}));
}

TEST(AnswerReader, AWrappingLineOnTheBottomRowScrollsAndStaysInStep) {
  Session s;
  s.platform.cursorReport = {24, 1};
  // Home and x overwrite the first c, and Backspace takes the last, leaving 99 characters: 78
  // behind the prompt and 21 on the next row. That row is still row 24 because the first one
  // scrolled up, so the cursor stands in column 22.
  s.type(chars(std::string(100, 'c')) + Keys{"Home", "x", "End", "Backspace"});
  EXPECT_EQ(s.read(), Ending::WaitingForKey);
  const std::string screen = ScreenText(s.platform);
  EXPECT_NE(screen.find("? x" + std::string(77, 'c') + "\n" +
                        std::string(21, 'c') + "\n\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(s.platform.cursorAt, (ScreenPosition{24, 22}));
}

TEST(AnswerReader, EnterOnAnEarlierRowEndsTheLineBehindItsEnd) {
  Session s;
  // The cursor is on the line's first row when Enter comes. The line end must still go behind the
  // 22 characters of the second row, or later output would run over them.
  s.type(chars(std::string(100, 'd')) + Keys{"Home", "Enter"});
  EXPECT_EQ(s.read(), Ending::Returned);
  EXPECT_EQ(s.answer.length, 100);
  EXPECT_EQ(s.rows(3),
            "? " + std::string(78, 'd') + "\n" + std::string(22, 'd') + "\n\n");
  EXPECT_EQ(s.after, (ScreenPosition{3, 1}));
}

TEST(AnswerReader, PromptTextWrapsWithoutALineEndAndSwitchesAreKept) {
  Session s;
  s.type(chars("ok") + Keys{"Enter"});
  EXPECT_EQ(s.run([&](Services& services) {
    services.console.writeText(std::string(76, '-'));
    // The two false switches drop the question mark and the closing line end. 76 dashes and Name
    // fill the row exactly, so typing starts in column 1 of row 2.
    s.readInto(services, {"Name", false, false});
  }),
            Ending::Returned);
  EXPECT_EQ(s.rows(2), std::string(76, '-') + "Name\nok\n");
  EXPECT_EQ(s.after, (ScreenPosition{2, 3}));  // no line end behind it
  EXPECT_EQ(text(s.answer), "ok");
}

TEST(AnswerReader, SeveralItemsAreStoredTogetherOnlyWhenTheLineFits) {
  Session s;
  AnswerString first = answerOf("one");
  AnswerString second = answerOf("two");
  // The first line has one value for two items and is refused. In the second the blanks around the
  // values are dropped and the quotes keep the comma inside y,z.
  s.type(chars("x") + Keys{"Enter"} + chars(" x , \"y,z\" ") + Keys{"Enter"});
  bool storedAtOnce = false;
  EXPECT_EQ(s.run([&](Services& services) {
    AnswerString* items[] = {&first, &second};
    services.answerReader.readAnswer(kSite, {}, items);
    storedAtOnce = true;
  }),
            Ending::Returned);
  EXPECT_TRUE(storedAtOnce);
  EXPECT_EQ(text(first), "x");
  EXPECT_EQ(text(second), "y,z");
  EXPECT_NE(ScreenText(s.platform).find("Redo from start"), std::string::npos);
}

TEST(AnswerReader, CtrlTSwitchesTheFunctionKeyLineForTheNextClearScreen) {
  Session s;
  s.type({"Ctrl+T", "Enter"});
  bool switched = false;
  EXPECT_EQ(s.run([&](Services& services) {
    s.readInto(services);
    switched = services.console.functionKeyLine();
    // Ctrl+T changes only the setting; row 25 stays blank until clearScreen draws the keys.
    EXPECT_EQ(s.platform.rowText(25), std::string(80, ' '));
    services.console.clearScreen();
  }),
            Ending::Returned);
  EXPECT_TRUE(switched);
  EXPECT_EQ(s.platform.rowText(25).substr(0, 10), "1       2 ");
}

struct StoreCase {
  std::size_t bytes;
  std::size_t temporaries;
  int items;
  std::string line;
  std::string message;
};

// The values of a line are held in the reader's own string space; when it
// runs out the line is asked for again, and the program goes on.
TEST(AnswerReader, RunningOutOfStringSpaceAsksAgain) {
  // In the first two rows the bytes run out: 4 are needed of 3, then 3 + 3 of 5. In the last two
  // the temporaries do: one is needed of 0, then two of 1.
  const StoreCase cases[] = {
      {3, 8, 1, "abcd", "Out of string space"},
      {5, 8, 2, "abc,def", "Out of string space"},
      {100, 0, 1, "a", "String formula too complex"},
      {100, 1, 2, "a,b", "String formula too complex"},
  };
  for (const StoreCase& c : cases) {
    Session s;
    s.services.answerReader.setStringSpace(c.bytes, c.temporaries);
    // The reader would ask again for ever, so Ctrl+C ends the second attempt.
    s.type(chars(c.line) + Keys{"Enter", "Ctrl+C"});
    s.platform.keysAfterDiscard.push_back({KeyStatus::Key, key("x")});
    AnswerString first = answerOf("one");
    AnswerString second = answerOf("two");
    EXPECT_EQ(s.run([&](Services& services) {
      AnswerString* items[] = {&first, &second};
      services.answerReader.readAnswer(
          kSite, {}, std::span(items, static_cast<std::size_t>(c.items)));
    }),
              Ending::ProgramEnded)
        << c.line;
    EXPECT_EQ(s.rows(6), "? " + c.line + "\n\n" + c.message +
                             "\nRedo from start\n? *Break*\n\n")
        << c.line;
    // With abc,def the first value did fit, yet it must not reach its item when the second fails.
    EXPECT_EQ(text(first), "one");
    EXPECT_FALSE(s.services.lifecycle.errorTrap().set);
  }
}

TEST(AnswerReader, AStringSpaceThatFitsTheValuesIsEnough) {
  Session s;
  // abc needs 3 bytes and is refused, ab needs exactly 2. The second try also shows that nothing
  // of the refused line still occupies the space.
  s.services.answerReader.setStringSpace(2, 1);
  s.type(chars("abc") + Keys{"Enter"} + chars("ab") + Keys{"Enter"});
  EXPECT_EQ(s.read(), Ending::Returned);
  EXPECT_EQ(text(s.answer), "ab");

  Session empty;
  empty.services.answerReader.setStringSpace(0, 1);
  empty.type({"Enter"});
  EXPECT_EQ(empty.read(), Ending::Returned);
  EXPECT_EQ(text(empty.answer), "");
}

TEST(AnswerReader, TheBreakKeyWritesBreakBehindTheTypedTextAndEnds) {
  for (const char* name : {"Ctrl+C", "Ctrl+Break"}) {
    Session s;
    // Home puts the cursor on the 1, so *Break* would overwrite the text if it were written at the
    // cursor. The 9 behind the break must not show.
    s.type(chars("12") + Keys{"Home", name, "9"});
    s.platform.keysAfterDiscard.push_back({KeyStatus::Key, key("x")});
    EXPECT_EQ(s.read(), Ending::ProgramEnded) << name;
    EXPECT_EQ(s.rows(1), "? 12*Break*\n") << name;
    EXPECT_EQ(s.services.lifecycle.currentError(), error::Break);
    EXPECT_EQ(text(s.answer), "old");
  }
}

TEST(AnswerReader, TheEndOfRedirectedInputBeforeALineEndEndsTheProgram) {
  Session s;
  s.feed("ab");
  EXPECT_EQ(s.read(), Ending::ProgramEnded);
  EXPECT_EQ(s.services.lifecycle.currentError(), error::InputPastEndOfFile);
  EXPECT_EQ(s.rows(1), "? ab\n");
  EXPECT_EQ(s.platform.standardOutput,
            "\r\nInput past end of file in module TDWARDEN at address "
            "1234:0056\r\n");
  EXPECT_EQ(text(s.answer), "old");
}

TEST(AnswerReader, ADeviceThatFailsUnderRedirectedInputRaisesItsError) {
  Session s;
  s.feed("ab");
  // This mark takes the place of a byte: the reader first gets a and b, then the failure, whose
  // details select the error.
  s.platform.standardInput.push_back(kStandardInputDeviceFailed);
  s.platform.deviceFailure = {0x02, true, 0};  // the drive is not ready
  EXPECT_EQ(s.read(), Ending::ProgramEnded);
  EXPECT_EQ(s.services.lifecycle.currentError(), error::DiskNotReady);
  EXPECT_EQ(s.rows(1), "? ab\n");
  EXPECT_EQ(s.platform.standardOutput,
            "\r\nDisk not ready in module TDWARDEN at address "
            "1234:0056\r\n");
  EXPECT_EQ(text(s.answer), "old");
}

TEST(AnswerReader, AKeyboardThatHangsUpIsADeviceErrorWithNoKeyPrompt) {
  Session s;
  s.type(chars("ab"));
  s.platform.hangUp();
  EXPECT_EQ(s.read(), Ending::ProgramEnded);
  EXPECT_EQ(s.services.lifecycle.currentError(), error::DeviceIoError);
  EXPECT_EQ(s.rows(1), "? ab\n");
  EXPECT_EQ(s.platform.standardOutput,
            "\r\nDevice I/O error in module TDWARDEN at address "
            "1234:0056\r\n");
  // With the keyboard gone no key can arrive, so the ending must not pause or wait for one.
  EXPECT_EQ(s.platform.pausedMilliseconds, 0);
  EXPECT_EQ(s.platform.events.back(), "endProgram 0");
}

TEST(AnswerReader, RedirectedInputTakesOneLineACallAndIgnoresTheLineFeed) {
  Session s;
  // The first call stops at the carriage return and leaves the line feed, which the second call
  // has to skip before 34.
  s.feed("12\r\n34\r\n");
  AnswerString second;
  EXPECT_EQ(s.run([&](Services& services) {
    s.readInto(services);
    AnswerString* items[] = {&second};
    services.answerReader.readAnswer(kSite, {}, items);
  }),
            Ending::Returned);
  EXPECT_EQ(text(s.answer), "12");
  EXPECT_EQ(text(second), "34");
  EXPECT_EQ(s.rows(3), "? 12\n? 34\n\n");
}

struct ByteCase {
  std::string bytes;  // one line, its carriage return added
  std::string answer;
  int bells;
};

TEST(AnswerReader, RedirectedBytesActAsTheKeysThatTypeThem) {
  // Escape and 0x15 empty the line, a tab fills up with blanks to a multiple of 8, and a zero byte
  // is stored as 0xFE although 0xFE itself is refused. Unlike keypad codes, 0xE0, 0xF0 and 0xFD
  // are kept. Literals are split behind some escapes because a following c or d would be read as a
  // further hex digit.
  const ByteCase cases[] = {
      {"ab\bc", "ac", 0},
      {"ab\x1b"
       "cd",
       "cd", 0},
      {"ab\x15"
       "c",
       "c", 0},
      {"a\nb", "ab", 0},
      {"a\tb", "a       b", 0},
      {"a\x07\x0c\x1e\x1f", "a", 4},
      {"a\xfe", "a", 1},
      {std::string("x\0y", 3), "x\xfey", 0},
      {"\x01\x04\x0f\x1a", "\x01\x04\x0f\x1a", 0},
      {"\xe0\xf0\xfd", "\xe0\xf0\xfd", 0},
      // UTF-8 means nothing here: a smiley's bytes are three characters.
      {"\xe2\x98\xba", "\xe2\x98\xba", 0},
      {"ab\x02"
       "c",
       "cb", 0},  // Ctrl+B: word left
  };
  for (const ByteCase& c : cases) {
    Session s;
    s.feed(c.bytes + "\r");
    EXPECT_EQ(s.read(), Ending::Returned);
    EXPECT_EQ(text(s.answer), c.answer);
    EXPECT_EQ(s.platform.bells, c.bells);
  }
}

TEST(AnswerReader, RedirectedByteThreeIsTheBreakKey) {
  Session s;
  s.feed(
      "ab\x03"
      "cd\r");
  EXPECT_EQ(s.read(), Ending::ProgramEnded);
  EXPECT_EQ(s.rows(1), "? ab*Break*\n");
  EXPECT_EQ(s.services.lifecycle.currentError(), error::Break);
}

// Typed ahead, characters go into the line sixteen at a time; a group that
// would make the line too long is refused whole.
TEST(AnswerReader, AGroupThatWouldPassTheLimitIsRefusedWhole) {
  Session keyboard;
  // End puts the waiting characters into the line, so the ten digits form a group of their own.
  // 250 + 10 passes 255, and none of them goes in.
  keyboard.type(chars(std::string(250, 'a')) + Keys{"End"} +
                chars("0123456789") + Keys{"Enter"});
  EXPECT_EQ(keyboard.read(), Ending::Returned);
  EXPECT_EQ(text(keyboard.answer), std::string(250, 'a'));
  EXPECT_EQ(keyboard.platform.bells, 1);

  Session redirected;  // 15 groups go in, the 16th would make 256
  // 15 groups make 240 characters. The 16th is refused with one bell, then the last 4 characters
  // still fit, which gives 244.
  redirected.feed(std::string(260, 'a') + "\r");
  EXPECT_EQ(redirected.read(), Ending::Returned);
  EXPECT_EQ(text(redirected.answer), std::string(244, 'a'));
  EXPECT_EQ(redirected.platform.bells, 1);
}

TEST(AnswerReader, AFullLineRefusesAFurtherCharacterButTakesOverwriting) {
  const std::string full(255, 'a');
  const AnswerCase cases[] = {
      {{"End", "x"}, full},
      {{"Home", "Ins", "x"}, full},
      {{"Home", "x"}, "x" + full.substr(1)},
  };
  for (const AnswerCase& c : cases) {
    Session s;
    s.type(chars(full) + c.keys + Keys{"Enter"});
    EXPECT_EQ(s.read(), Ending::Returned);
    EXPECT_EQ(text(s.answer), c.answer) << c.keys.size() << " keys";
    // An unchanged line means that the x was refused, and that costs one bell; overwriting keeps
    // the length at 255 and is silent.
    EXPECT_EQ(s.platform.bells, c.answer == full ? 1 : 0);
  }
}

TEST(AnswerReader, ABurstTypedAheadCostsOneRewriteOfTheRestOfTheLine) {
  const Keys start = chars(std::string(60, 'a')) + Keys{"Home", "Ins"};
  // The same start without the burst, so that subtracting its count leaves only what the burst
  // wrote. Inserted singly, 16 characters would each rewrite the 60 behind them: 16 * 61 = 976
  // instead of 76.
  Session baseline;
  baseline.type(start);
  baseline.read();
  Session burst;
  burst.type(start + chars("0123456789abcdef"));
  burst.read();
  EXPECT_EQ(burst.rows(1), "? 0123456789abcdef" + std::string(60, 'a') + "\n");
  // The 16 characters and the 60 they push along, each written once.
  EXPECT_EQ(burst.platform.cellRunsWritten - baseline.platform.cellRunsWritten,
            76);
}

TEST(AnswerReader, RedirectedOutputGetsTheFinishedLineOnceAndTheEchoStays) {
  Session s;  // keys from the keyboard, text to a file
  s.platform.outputRedirected = true;
  // Left and Backspace remove the b. The file must get only the finished ac, with no trace of the
  // editing, while the screen shows the echo without the prompt.
  s.type(chars("abc") + Keys{"Left", "Backspace", "Enter"});
  EXPECT_EQ(s.read("Pick"), Ending::Returned);
  EXPECT_EQ(s.platform.standardOutput, "Pick? ac\r\n");
  EXPECT_EQ(s.rows(2), "ac\n\n");  // the echo, then a line end on the screen
  EXPECT_EQ(text(s.answer), "ac");

  Session both;  // nobody watches the screen
  both.platform.outputRedirected = true;
  // The refused line, the message and the second prompt all go to the output, and the screen stays
  // empty.
  both.feed("1,2\r3\r");
  EXPECT_EQ(both.read(), Ending::Returned);
  EXPECT_EQ(both.platform.standardOutput,
            "? 1,2\r\n\r\nRedo from start\r\n? 3\r\n");
  EXPECT_EQ(both.rows(3), "\n\n\n");
  EXPECT_EQ(text(both.answer), "3");
}

TEST(AnswerReader, RedirectedInputAloneEchoesOnTheScreen) {
  Session s;
  // Redirecting the input does not move the output: prompt and echo are on the screen and standard
  // output gets nothing.
  s.feed("xy\r");
  EXPECT_EQ(s.read(), Ending::Returned);
  EXPECT_EQ(s.rows(2), "? xy\n\n");
  EXPECT_EQ(s.platform.standardOutput, "");
}

}  // namespace
