#pragma once
// What the HR statements write and read without widgets: the four statements and their texts, the
// e-filing layouts (DAC and DAS for the CNAS, 301 bis for the tax e-filing service) with their
// headers, the field rules of the e-filing files and of the spreadsheet copy, the proposed file
// names, the writing of a file in one piece (UTF-8 with a byte-order mark, CR LF after every
// line), and the reading of what the final-settlement dialog is typed.

#include "platform/DateTime.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <optional>
#include <vector>

namespace RhEtats {

// The statements, in the order of the statement combo.
enum TTypeEtatRh : int { teDAC = 0, teIRG = 1, teRegistre = 2, teDAS = 3 };
// A statement number outside 0 to 3 is the DAC.
int TypeEtatValide(int AType);

// What a grid cell holds, as its result column is typed.
enum class TNatureValeurRh { Texte, Entier, Decimal, Date };
// The nature of a result column of that PostgreSQL type.
TNatureValeurRh NatureTypePg(unsigned AOid);

// One field of an e-filing file: a cell of the named column, or the period of the file.
QString ValeurTeledeclaration(const QVariant &AValeur, TNatureValeurRh ANature);
// One field of the spreadsheet copy: between double quotes, each quote doubled; a text cell that
// a spreadsheet would read as a formula (beginning with "=", "+", "-" or "@") gets a leading
// apostrophe first.
QString ChampTableur(const QString &ATexte, TNatureValeurRh ANature);

// The header line of the e-filing file of a statement; empty for the register.
QString EnteteTeledeclaration(int AType);
// The columns of its fields in order; an empty name is the period field.
const QStringList &ColonnesTeledeclaration(int AType);
// The period field: "yyyymm" of the first month for the DAC, the year of the last month otherwise.
QString PeriodeTeledeclaration(int AType, TDateTime ADu, TDateTime AAu);

// The names proposed by the save dialogs; the e-filing name is empty for the register.
QString NomFichierTableur(int AType, TDateTime ADu, TDateTime AAu);
QString NomFichierTeledeclaration(int AType, TDateTime ADu, TDateTime AAu);

// The rows an e-filing file reads: record count, a column's index by name (-1 when absent), a
// cell's raw value and the nature of a column.
class ISourceEtatRh {
public:
    virtual ~ISourceEtatRh() = default;
    virtual int Nombre() const = 0;
    virtual int Colonne(const QString &ANom) const = 0;
    virtual QVariant Valeur(int ARecord, int AColonne) const = 0;
    virtual TNatureValeurRh Nature(int AColonne) const = 0;
};
// The header line, then one line per record in the source's order.
QStringList LignesTeledeclaration(int AType, TDateTime ADu, TDateTime AAu, const ISourceEtatRh &ASource);

// The bytes of a file of lines: the byte-order mark, then every line followed by CR LF.
QByteArray ContenuFichierRh(const QStringList &ALignes);
// Writes the file whole, replacing one that exists; a failure raises and leaves no partial file.
void EcrireFichierRh(const QString &ANom, const QStringList &ALignes);

// The final-settlement dialog.
// The first day of the month typed ("3/2025", "03/2025" or a whole date).
std::optional<TDateTime> MoisStc(const QString &ATexte);
// The basis typed, trimmed and upper-cased: MAX, DOUZIEME or TRENTIEME, any other word MAX.
QString ModeBaseStc(const QString &ATexte);
// The departure indemnity: empty gives 0; a comma or a point as decimal separator; none when
// unreadable or negative.
std::optional<double> IndemniteStc(const QString &ATexte);

} // namespace RhEtats
