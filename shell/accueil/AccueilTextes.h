#pragma once
// The texts and figures of the home page's header and tiles, computed without widgets.

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QTime>

// "Bonjour" before 18:00, "Bonsoir" from 18:00:00, followed by the name when there is one.
QString TexteSalutation(const QTime &AHeure, const QString &ANom);
// The date as "Jeudi 17 décembre 2026", then the dossier and the exercise when there are, led by
// five blanks.
QString TexteContexte(const QDate &ADate, const QString &ADossier, const QString &AExercice);
// The tiles a row of a group holds at that width: from 2 to 8; 0 when the sizes give none.
int ColonnesTuiles(int ALargeurClient, int ALargeurTuile, int AIndentTuile, int AIndentHorz);
// The hint of a tile: its title (the caption when it has none), then its description on a second
// line; "|" shows as "/".
QString TexteIndiceTuile(const QString &ATitre, const QString &ALibelle, const QString &ADescription);
