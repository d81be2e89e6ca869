// The last screen: title, credit, author and the pointer to TDWARDEN.DOC.
#pragma once

struct Services;

[[noreturn]] void FarewellScreen(Services& services);
