#pragma once
// The error log: a report is appended for every exception the system logs (the application's
// exception handler and every caller that logs and goes on), with the stack of the point where it
// was thrown. One log file per run; the session names it and the user, through the two sources
// below. Writing never raises: a report that cannot be written is lost.

#include <QtCore/QString>
#include <exception>
#include <functional>

namespace ErrorLog {

using TTexteFourni = std::function<QString()>;

// Where the log goes (the session's error-log file name; empty: nothing is written) and who is
// logged in (empty before a login). Both are asked at each report.
void DefinirFichier(TTexteFourni ASource);
void DefinirUtilisateur(TTexteFourni ASource);
QString Fichier();
QString Utilisateur();

// 60 dashes: the line that opens and closes every record.
QString Tirets();

// The report of an exception, lines ended by CR LF (built in memory, written in one piece).
QString Rapport(const std::exception &E, const QString &AContexte, const QString &AUtilisateur);

// Appends UTF-8 text to a log file in one write, with other writers shut out (a concurrent
// append fails rather than interleaves); a file that is empty first gets the UTF-8 byte-order
// mark. The file is made readable by its owner only and never written through a link; when the
// name is taken by another user's file, or by anything but a plain file, the text goes to this
// user's own file beside it (FichierPersonnel). Safe on any thread; false when nothing could be
// written.
bool Ajouter(const QString &AFichier, const QString &ATexte);
// The file of the current user beside AFichier: its name with "-" and the login before the
// extension (vl7-….log becomes vl7-…-martin.log).
QString FichierPersonnel(const QString &AFichier);

} // namespace ErrorLog

// Appends the report of an exception to the error log; nothing when E is null. Never raises.
void EcrireRapportErreur(const std::exception *E, const QString &AContexte);
