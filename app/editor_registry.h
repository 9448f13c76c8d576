// Connects the main window's editor buttons to their dialogs.
#pragma once

namespace kx {

class TKX_MAIN;

// Registers every editor dialog this build has with the main window (button name -> opener;
// "ServiceMenu" for the service menu that BitBtn5 opens once after its unlock).
void registerEditors(TKX_MAIN& window);

}  // namespace kx
