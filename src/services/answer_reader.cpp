#include "services/answer_reader.h"

#include <algorithm>

#include "services/item_rules.h"
#include "services/key_table.h"
#include "services/system_errors.h"

AnswerReader::AnswerReader(Platform& platform, Console& console,
                           Lifecycle& lifecycle)
    : platform_(platform),
      console_(console),
      lifecycle_(lifecycle),
      view_(console) {}

void AnswerReader::readAnswer(CallSite site, const AnswerRequest& request,
                              std::span<AnswerString* const> items) {
  for (;;) {
    writePrompt(request);
    readLine(site);
    finishLine(request);
    const Conversion conversion = convert(site, items.size());
    if (conversion == Conversion::Fits) return store(items);
    if (conversion == Conversion::Trapped) {
      console_.lineEnd();
      writeMessage(ErrorMessage(lifecycle_.errorTrap().caught));
    }
    console_.lineEnd();
    writeMessage(message::RedoFromStart);
    console_.lineEnd();
  }
}

// By put character: the prompt wraps where it has to, with no line end
// first.
void AnswerReader::writePrompt(const AnswerRequest& request) {
  for (char c : request.prompt)
    console_.putCharacter(static_cast<std::uint8_t>(c));
  if (!request.showQuestionMark) return;
  console_.putCharacter('?');
  console_.putCharacter(' ');
}

void AnswerReader::readLine(CallSite site) {
  const ConsoleRedirection& redirection = lifecycle_.redirection();
  // With both handles redirected nobody watches the screen for the echo.
  editor_ = LineEditor{};
  view_.begin(!(redirection.inputRedirected && redirection.outputRedirected),
              redirection.outputRedirected);
  for (;;) {
    // Characters typed ahead wait, so that a burst costs one rewrite of the
    // rest of the line; redirected input is always "typed ahead".
    if (!redirection.inputRedirected && !platform_.keyWaiting()) {
      if (!editor_.putWaitingGroup()) console_.soundBell();
      view_.show(editor_, editor_.takeChangedFrom());
    }
    const EditOutcome outcome = editor_.act(nextKey(site));
    view_.show(editor_, editor_.takeChangedFrom());
    for (int i = 0; i < outcome.bells; ++i) console_.soundBell();
    switch (outcome.event) {
      case EditEvent::LineComplete:
        return;
      case EditEvent::Break:
        lifecycle_.BreakProgram();  // does not return
      case EditEvent::SwitchFunctionKeyLine:
        console_.switchFunctionKeyLine();
        break;
      case EditEvent::None:
        break;
    }
  }
}

KeyMeaning AnswerReader::nextKey(CallSite site) {
  if (lifecycle_.redirection().inputRedirected) {
    const int byte = platform_.readStandardInput();
    if (byte == kStandardInputDeviceFailed)
      endOfKeys(site, ErrorForDeviceFailure(platform_.lastDeviceFailure()));
    if (byte < 0) endOfKeys(site, error::InputPastEndOfFile);
    return StandardInputByteMeaning(static_cast<std::uint8_t>(byte));
  }
  console_.showCursor(editor_.mode() == EditMode::Insert
                          ? CursorShape::Insert
                          : CursorShape::Overwrite);
  const KeyEvent event = platform_.readKey();
  console_.hideCursor();
  if (event.status == KeyStatus::HangUp) {
    lifecycle_.keyboardGone();
    endOfKeys(site, error::DeviceIoError);
  }
  return KeyboardKeyMeaning(event.key, platform_.keyboardKind());
}

// No further key will come: what was typed stays on the screen, the cursor
// behind it, where the error report then begins.
void AnswerReader::endOfKeys(CallSite site, ErrorCode code) {
  editor_.act({KeyAction::End, 0});
  view_.show(editor_, editor_.takeChangedFrom());
  lifecycle_.RaiseError(code, site);
  // The trap is never set while keys are read, so RaiseError has ended the
  // program; this only says so to the compiler.
  lifecycle_.ExitSequence();
}

// The echo stayed on the screen; a redirected standard output gets the
// finished line once, and the line end that follows goes there too.
void AnswerReader::finishLine(const AnswerRequest& request) {
  if (lifecycle_.redirection().outputRedirected) {
    for (std::uint8_t c : editor_.text()) console_.putCharacter(c);
    if (!lifecycle_.redirection().inputRedirected) view_.lineEnd();
  }
  if (request.writeLineEnd) console_.lineEnd();
}

AnswerReader::Conversion AnswerReader::convert(CallSite site,
                                               std::size_t itemCount) {
  ErrorTrap& trap = lifecycle_.errorTrap();
  trap = {true, 0};
  store_.clear();
  const std::span<const std::uint8_t> line = editor_.text();
  Conversion conversion = Conversion::Fits;
  std::size_t at = 0;
  for (std::size_t i = 0; i < itemCount; ++i) {
    const ItemCut item = CutStringItem(line, at, i + 1 == itemCount);
    if (!item.fits) {
      conversion = Conversion::DoesNotFit;
      break;
    }
    hold(site, line.subspan(item.begin, item.length));
    if (trap.caught != 0) {
      conversion = Conversion::Trapped;
      break;
    }
    at = item.next;
  }
  trap.set = false;
  return conversion;
}

void AnswerReader::hold(CallSite site, std::span<const std::uint8_t> text) {
  switch (store_.hold(text)) {
    case StringStore::Hold::Held:
      return;
    case StringStore::Hold::NoRoom:
      return lifecycle_.RaiseError(error::OutOfStringSpace, site);
    case StringStore::Hold::NoTemporary:
      return lifecycle_.RaiseError(error::StringFormulaTooComplex, site);
  }
}

// Only now are the destinations touched: a redo or an end inside the call
// leaves them as they were.
void AnswerReader::store(std::span<AnswerString* const> items) const {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::span<const std::uint8_t> value = store_.held(i);
    std::copy(value.begin(), value.end(), items[i]->bytes.begin());
    items[i]->length = static_cast<std::uint8_t>(value.size());
  }
}

void AnswerReader::writeMessage(MessageId id) {
  console_.writeText(MessageCatalogue(id));
}
