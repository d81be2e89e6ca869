#!/bin/sh
# dialog as a launcher: the menu, the chosen command, the menu again.
. "$(dirname "$0")/common.sh"
dialog_loop dialog
