#pragma once
// Typing into a date editor. A date editor's own mask takes the digits section by section: it
// checks a typed 31 against the month still shown (and turns it into 30), inserts digits into
// the mask when the text was not selected, and silently goes back to the previous date on Tab
// when the text does not fit. Here what the user types is shown as typed and read once when the
// typing ends (Enter, Tab, leaving the editor, or the grid taking the cell's value): the date
// read, or a French refusal that quotes what was typed and leaves the previous date.
//
// The same helper opens the calendar of an empty editor on today's month, in French, and makes
// the arrow keys step the section under the cursor (the year when the cursor is in the year).

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>

class QDateTimeEdit;
class QLineEdit;

namespace SaisieDate {
// Reads ATexte as a date (and time) shown with AFormat (a display format such as "dd/MM/yyyy",
// "dd/MM/yyyy HH:mm:ss" or "MM/yyyy"). Digits alone fill the format's sections two by two in
// their order, the year taking what is left ("31122027", "311227", "3112": the reference's year,
// "31": its month and year; "012027" for "MM/yyyy"); separators (/ . - or a space) split them
// ("31/12/27", "1.2.2027"). A year of one or two digits is in 2000-2099. A time is read after a
// space when the format shows one ("31/12/2027 8:30"); without it the reference's time is kept.
// A format without day gives the first of the month. False when the text is no date (31/11, a
// month 13, a year of three digits, letters).
bool Lire(const QString &ATexte, const QString &AFormat, const QDateTime &AReference, QDateTime &AResultat);

// Makes AEditeur take typing as above. An editor with a special value text is nullable: its
// minimum shows as empty, and typing nothing (or deleting every character) empties it. The
// calendar is asked of the editor only when it is about to open (a window's editors are seldom
// all opened); AAvantCalendrier runs just before, for an editor that makes a calendar of its own.
void Equiper(QDateTimeEdit *AEditeur, std::function<void()> AAvantCalendrier = {});
// Bounds the dates a nullable editor takes (typed or chosen in its calendar) without touching its
// minimum, which stands for the empty date; an invalid bound leaves that side open. The empty date
// stays allowed.
void Borner(QDateTimeEdit *AEditeur, const QDate &AMin, const QDate &AMax);
// Reads what is being typed into the editor, if anything: true when there was nothing to read or
// the editor took the date; false when it was refused (the refusal shown, the editor showing its
// previous date again).
bool Appliquer(QDateTimeEdit *AEditeur);
// True while the user is typing a date not yet read.
bool EnCours(const QDateTimeEdit *AEditeur);
// Selects the editor's whole text, the arrows still stepping the section that was under the
// cursor (the screens select an editor's text when it is entered with the mouse).
void ToutSelectionner(QDateTimeEdit *AEditeur);
} // namespace SaisieDate
