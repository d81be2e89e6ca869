/*
 * Turns an error code into a message id and an id into its text. ErrorMessage moves numbered
 * errors into the 1000h group and passes other codes through unchanged. MessageCatalogue searches
 * one constant table, and an id of that group without a row ends at the text of 10FFh.
 */
#include "services/message_catalogue.h"

#include <array>

namespace {

// A numbered error's message is 1000h + the error's number: the group of
// ids 1000h to 10FFh.
constexpr MessageId kNumberedErrorMessages = 0x1000;

struct Message {
  MessageId id;
  std::string_view text;
};

constexpr std::array<Message, 24> kMessages{{
    {0x1005, "Illegal function call"},
    {0x1007, "Out of memory"},
    {0x100E, "Out of string space"},
    {0x1010, "String formula too complex"},
    {0x1018, "Device timeout"},
    {0x1019, "Device fault"},
    {0x101B, "Out of paper"},
    {0x1039, "Device I/O error"},
    {0x103E, "Input past end of file"},
    {0x1044, "Device unavailable"},
    {0x1046, "Permission denied"},
    {0x1047, "Disk not ready"},
    {0x1048, "Disk-media error"},
    {0x10FF, "Unprintable error"},
    {0x8000, "Redo from start"},
    {0x8007, "Hit any key to return to system"},
    {0x8008, " in "},
    {0x800B, "module "},
    {0x800C, " at address "},
    {0x800D, "*Break*"},
    {0x9000, "String space corrupt"},
    {0x9800, "Requires DOS 2.10 or later"},
    {0x9803, "DOS memory-arena error"},
    {0x9804, "Far heap corrupt"},
}};

}  // namespace

MessageId ErrorMessage(ErrorCode code) {
  if (error::GroupOf(code) == error::NumberedGroup)
    return static_cast<MessageId>(kNumberedErrorMessages + code);
  return code;
}

std::string_view MessageCatalogue(MessageId id) {
  for (const Message& m : kMessages)
    if (m.id == id) return m.text;
  // Comes after the search, so an id with a row never gets here: 1005h has returned above, while
  // 1006h masks to 1000h and takes the text of 10FFh. The recursion ends because 10FFh has a row.
  if ((id & 0xFF00) == kNumberedErrorMessages)
    return MessageCatalogue(message::UnprintableError);
  return {};
}
