#pragma once
// The program's error sink (shell/ErrorSinkShell.cpp): what it leaves out of the error boxes.

#include <exception>

// An error of the dossier's connection that the server ended, while it is still down: the main
// window's offer to reconnect tells it (once), so no error box repeats it, before the offer or
// behind it.
bool ErreurDeConnexionPerdueProposee(const std::exception &E);
