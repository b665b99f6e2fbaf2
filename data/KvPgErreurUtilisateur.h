#pragma once
// The text an error box shows for an exception. A refusal raised by a rule of the dossier server
// (RAISE EXCEPTION, and the payroll formulas' own states VF001 and VF002) is written for the
// user: its sentence alone, without the server's severity label and the function's context,
// which the error log keeps. Any other error shows its message.

#include <QtCore/QString>
#include <exception>

QString MessageUtilisateur(const std::exception &E);
