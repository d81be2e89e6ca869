/*
 * Looks up message texts by number and checks them literally, blanks included, since report pieces
 * are joined without adding any. An unknown number gives either a fallback text or an empty
 * string, depending on its group.
 */
#include "services/message_catalogue.h"

#include <gtest/gtest.h>

TEST(MessageCatalogue, NumberedErrorsHaveTheirTextsAndUnknownOnesTheFallback) {
  EXPECT_EQ(MessageCatalogue(0x1005), "Illegal function call");
  EXPECT_EQ(MessageCatalogue(0x103E), "Input past end of file");
  EXPECT_EQ(MessageCatalogue(0x1039), "Device I/O error");
  EXPECT_EQ(MessageCatalogue(0x1001), "Unprintable error");
  // 0x10FF still belongs to the numbered errors, so it gets the fallback, whereas 0x8001 below
  // yields an empty text.
  EXPECT_EQ(MessageCatalogue(0x10FF), "Unprintable error");
}

TEST(MessageCatalogue, ReportPiecesKeepTheirBlanks) {
  EXPECT_EQ(MessageCatalogue(message::In), " in ");
  EXPECT_EQ(MessageCatalogue(message::Module), "module ");
  EXPECT_EQ(MessageCatalogue(message::AtAddress), " at address ");
  EXPECT_EQ(MessageCatalogue(message::KeyPrompt),
            "Hit any key to return to system");
  EXPECT_EQ(MessageCatalogue(message::RedoFromStart), "Redo from start");
  EXPECT_EQ(MessageCatalogue(message::Break), "*Break*");
}

TEST(MessageCatalogue, IdsOutsideTheNumberedGroupHaveNoFallback) {
  EXPECT_EQ(MessageCatalogue(0x8001), "");
  EXPECT_EQ(MessageCatalogue(0x9800), "Requires DOS 2.10 or later");
}
