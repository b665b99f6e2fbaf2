#pragma once
// The rules of a dashboard's identity and defaults, without widgets: the code proposed from a
// title, what a code may be, the code of a copy, and the automatic refresh intervals offered with
// their labels.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The code a title proposes: plain upper-case letters and digits, every other run of characters
// a single "-" (never leading nor trailing), at most 30 characters.
QString CodeDepuisTitre(const QString &ATitre);
// Whether ACode (already trimmed and in upper case) is a valid dashboard code.
bool CodeTableauValide(const QString &ACode);
// The label of a refresh interval in minutes ("Jamais" for 0 or less).
QString LibelleMinutes(int AMinutes);
// The refresh intervals offered: the usual ones, plus AActuel when it is above 0 and not among
// them, in ascending order.
QList<int> MinutesProposees(int AActuel);
// The code of a copy of ACode that none of AExistants has, compared without case: the first 22
// characters followed by "-COPIE", then "-COPIE2", "-COPIE3"...
QString CodeCopieParmi(const QString &ACode, const QStringList &AExistants);
