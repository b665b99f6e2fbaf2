/*
 * Writes the visible columns and filtered records of a grid view to a CSV file or an Excel
 * workbook. The Exporter functions obtain a file name through the replaceable ChoixFichierExport,
 * then hand over to EcrireGrilleCsv or EcrireGrilleXlsx, which can also be called directly. Both
 * writers first call AttendreToutesLignes, then walk the records column by column. CSV carries the
 * displayed text, whereas the workbook keeps booleans, dates and numbers as typed cells where it
 * can. A failed write raises EFCreateError through EchecEcriture, so a normal return means the
 * file is in place.
 */
#include "kit/GridExport.h"

#include "platform/DateTime.h"
#include "platform/FileErrors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryFile>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>

#include <xlsxwriter.h>

#include <algorithm>

namespace {

const QString FiltreCsv = QStringLiteral("Fichier csv (*.csv)");
const QString FiltreXlsx = QStringLiteral("Fichier Excel (*.xlsx)");

// The default chooser. AFiltreChoisi works both ways: it preselects a filter and receives the one
// the user picked. A cancelled dialog gives an empty name, which the callers take as "do nothing".
QString DemanderFichier(QWidget *AOwner, const QString &ATitre, const QString &AFiltres,
                        QString *AFiltreChoisi) {
    return QFileDialog::getSaveFileName(AOwner, ATitre, QString(), AFiltres, AFiltreChoisi);
}

// Raised when a file cannot be written; names the file and the reason.
[[noreturn]] void EchecEcriture(const QString &AFileName, const QString &ARaison) {
    throw EFCreateError(QStringLiteral("Impossible d'écrire le fichier « %1 » : %2")
                            .arg(QDir::toNativeSeparators(AFileName), ARaison));
}

// "stock" becomes "stock.csv", while a name that already has a suffix is kept as typed.
QString AvecExtension(const QString &AFileName, const QString &AExtension) {
    return QFileInfo(AFileName).suffix().isEmpty() ? AFileName + QLatin1Char('.') + AExtension : AFileName;
}

// A field between quotes when it holds the separator, a quote or a line break, so that every row
// reads back with the same number of fields.
QString ChampCsv(const QString &AText, const QString &ASeparator) {
    // Every text contains the empty string, so without the isEmpty test an empty separator would
    // put all fields between quotes.
    const bool quoted = (!ASeparator.isEmpty() && AText.contains(ASeparator)) ||
                        AText.contains(QLatin1Char('"')) || AText.contains(QLatin1Char('\n')) ||
                        AText.contains(QLatin1Char('\r'));
    if (!quoted)
        return AText;
    QString t = AText;
    // Inner quotes are doubled before the outer ones are added: with ";" as separator, a;b"c
    // becomes "a;b""c".
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// The text a cell shows; a check box column, drawn as a box, reads "Vrai" or "Faux".
QString TexteAffiche(TGridTableView *AView, int ARecord, TGridColumn *c) {
    if (c->EditorKind() != TGridEditorKind::CheckBox)
        return AView->CellText(ARecord, c);
    const QVariant v = AView->DataController()->Value(ARecord, c->Index());
    // A value not filled in stays an empty text, distinct from "Faux".
    if (v.isNull() || !v.isValid())
        return QString();
    return v == c->Properties().ValueChecked ? QStringLiteral("Vrai") : QStringLiteral("Faux");
}

// The column's name stands in for a missing caption, so the heading is not blank merely because no
// caption was set.
QString EnteteColonne(const TGridColumn *c) {
    return c->Caption().isEmpty() ? c->Name() : c->Caption();
}

// ---------------------------------------------------------------- workbook cells

// The number masks of the grid ("#,0.00", "0", "#,0.00%") read the same way in a workbook;
// anything else falls back to the general format.
QByteArray FormatNombre(const QString &AMask) {
    // An empty result means "no format of its own"; EcrireClasseur then passes a null format.
    // "#,0.00" goes through unchanged, while "0.00 €" is refused because of the space and the
    // currency sign.
    if (AMask.isEmpty())
        return {};
    for (QChar ch : AMask)
        if (!QStringLiteral("#0,.%").contains(ch))
            return {};
    return AMask.toUtf8();
}

QByteArray FormatDate(const TGridColumn *c) {
    // The time editor is tested first, so its cells show no date whatever ShowTime says.
    if (c->EditorKind() == TGridEditorKind::Time)
        return QByteArrayLiteral("hh:mm:ss");
    return c->Properties().ShowTime ? QByteArrayLiteral("dd/mm/yyyy hh:mm:ss")
                                    : QByteArrayLiteral("dd/mm/yyyy");
}

// Goes by the type the value really holds, not by the type declared for the column. Bool is left
// out on purpose of the list: EcrireClasseur handles it before asking.
bool EstNombre(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// The day number of a date cell, false when the value is no date a workbook can show (before
// 1 March 1900 the two calendars' day numbers differ).
bool NumeroJour(const TGridColumn *c, const QVariant &v, double &AJour) {
    // Real dates are converted to a day number; a plain number is accepted only in a DateTime
    // column, where it is taken as being one already.
    if (v.typeId() == QMetaType::QDate)
        AJour = DateTime::FromQDate(v.toDate());
    else if (v.typeId() == QMetaType::QDateTime)
        AJour = DateTime::FromQDateTime(v.toDateTime());
    else if (c->ValueType() == TGridValueType::DateTime && EstNombre(v))
        AJour = v.toDouble();
    else
        return false;
    // Only the fraction of the day shows in a time cell, so the 1900 limit does not matter: 0.75
    // reads 18:00:00.
    if (c->EditorKind() == TGridEditorKind::Time)
        return AJour >= 0;
    // Day 61 is 1 March 1900. A value of 60 is refused, and EcrireClasseur then writes the cell as
    // displayed text.
    return AJour >= 61;
}

// A number column whose display hook shows a word instead ("Oui", a kind's name) is exported as
// that word; one that only reformats the number stays a number.
bool AfficheNombre(TGridTableView *AView, int ARecord, TGridColumn *c) {
    // With no hook on either the column or the view, nothing can replace the number by a word, so
    // the text need not be built.
    if (!c->OnGetDisplayText() && !AView->OnGetDisplayText)
        return true;
    const QString text = AView->CellText(ARecord, c);
    return std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isDigit(); });
}

// Owns the workbook from creation to closing, and the cache of its formats. The format pointers
// belong to the workbook and must not be used after Fermer.
class TClasseurExport {
public:
    // Creation may give a null workbook, so Book() has to be tested before anything else is
    // called.
    explicit TClasseurExport(const QString &AFileName)
        : FBook(workbook_new(QFile::encodeName(AFileName).constData())) {}
    ~TClasseurExport() {
        if (FBook)
            workbook_close(FBook); // only after an earlier failure: the file is dropped anyway
    }
    lxw_workbook *Book() const { return FBook; }
    lxw_error Fermer() {
        // The pointer is cleared before closing because workbook_close frees the workbook even
        // when it reports an error; the destructor must not close it a second time.
        lxw_workbook *b = FBook;
        FBook = nullptr;
        return workbook_close(b);
    }
    lxw_format *Format(const QByteArray &ANumFormat, bool ABold = false) {
        // One format is made per mask and weight and then shared, rather than one per cell. Bold
        // "0.00" has the key "0.00|b", plain "0.00" just "0.00".
        const QByteArray key = ANumFormat + (ABold ? "|b" : "");
        if (lxw_format *f = FFormats.value(key))
            return f;
        lxw_format *f = workbook_add_format(FBook);
        if (!ANumFormat.isEmpty())
            format_set_num_format(f, ANumFormat.constData());
        if (ABold)
            format_set_bold(f);
        FFormats.insert(key, f);
        return f;
    }

private:
    lxw_workbook *FBook;
    QHash<QByteArray, lxw_format *> FFormats;
};

// Turns a library error code into the exception the other write failures raise.
void Verifier(lxw_error AErr, const QString &AFileName) {
    if (AErr != LXW_NO_ERROR)
        EchecEcriture(AFileName, QString::fromUtf8(lxw_strerror(AErr)));
}

// A workbook string holds at most 32767 characters.
QByteArray TexteCellule(const QString &AText) {
    // The cut is made before the conversion to UTF-8, since the limit counts characters, not
    // bytes. The library refuses a longer string, which would make the whole export fail.
    return AText.left(32767).toUtf8();
}

// ACible is the path really written; AFileName serves only in error messages, so the user reads
// the name they chose and not the temporary one.
void EcrireClasseur(TGridTableView *AView, const QString &ACible, const QString &AFileName) {
    TClasseurExport classeur(ACible);
    if (!classeur.Book())
        EchecEcriture(AFileName, QStringLiteral("création du classeur impossible"));
    lxw_worksheet *sheet = workbook_add_worksheet(classeur.Book(), "Feuil1");
    if (!sheet)
        EchecEcriture(AFileName, QStringLiteral("création de la feuille impossible"));

    const std::vector<TGridColumn *> colonnes = AView->VisibleColumns();
    TGridDataController *dc = AView->DataController();
    lxw_format *entete = classeur.Format({}, true);
    for (size_t c = 0; c < colonnes.size(); ++c)
        Verifier(worksheet_write_string(sheet, 0, lxw_col_t(c),
                                        TexteCellule(EnteteColonne(colonnes[c])).constData(), entete),
                 AFileName);

    // Row 0 holds the headings, so records start at row 1.
    lxw_row_t ligne = 1;
    for (int record : dc->FilteredRecords()) {
        // Row indexes count from 0, so LXW_ROW_MAX itself is already one past the last usable row.
        if (ligne >= LXW_ROW_MAX)
            EchecEcriture(AFileName, QStringLiteral("la grille dépasse le nombre de lignes d'une feuille"));
        for (size_t c = 0; c < colonnes.size(); ++c) {
            TGridColumn *col = colonnes[c];
            const lxw_col_t x = lxw_col_t(c);
            const QVariant v = dc->Value(record, col->Index());
            // An empty value writes no cell; the next ones keep their place because x follows the
            // column index.
            if (v.isNull() || !v.isValid())
                continue;
            double jour = 0;
            lxw_error err = LXW_NO_ERROR;
            // The order of these tests matters. A check box may store a number such as 1, which
            // would otherwise go out as a number, and dates come before numbers because a DateTime
            // column may hold a plain day number. Whatever no branch accepts ends as displayed
            // text.
            if (col->EditorKind() == TGridEditorKind::CheckBox) {
                err = worksheet_write_boolean(sheet, ligne, x, v == col->Properties().ValueChecked, nullptr);
            } else if (v.typeId() == QMetaType::Bool) {
                err = worksheet_write_boolean(sheet, ligne, x, v.toBool(), nullptr);
            } else if (NumeroJour(col, v, jour)) {
                err = worksheet_write_number(sheet, ligne, x, jour, classeur.Format(FormatDate(col)));
            } else if (EstNombre(v) && col->ValueType() != TGridValueType::String &&
                       col->ValueType() != TGridValueType::DateTime && AfficheNombre(AView, record, col)) {
                const QByteArray mask = FormatNombre(col->DisplayFormat());
                err = worksheet_write_number(sheet, ligne, x, v.toDouble(),
                                             mask.isEmpty() ? nullptr : classeur.Format(mask));
            } else {
                const QString text = TexteAffiche(AView, record, col);
                if (!text.isEmpty())
                    err = worksheet_write_string(sheet, ligne, x, TexteCellule(text).constData(), nullptr);
            }
            Verifier(err, AFileName);
        }
        ++ligne;
    }
    // The library assembles and writes the file on closing, so a full disk shows up here. The
    // destructor ignores that result, hence this explicit call.
    Verifier(classeur.Fermer(), AFileName);
}

} // namespace

// Returns a reference to the one shared chooser, so assigning to it replaces the dialog for all
// later exports.
TChoixFichierExport &ChoixFichierExport() {
    static TChoixFichierExport choix = DemanderFichier;
    return choix;
}

TCreerDialogueImpressionGrille &CreerDialogueImpressionGrille() {
    static TCreerDialogueImpressionGrille creer;
    return creer;
}

void EcrireGrilleCsv(TGridTableView *AView, const QString &AFileName, const QString &ASeparator) {
    AView->AttendreToutesLignes();
    const std::vector<TGridColumn *> colonnes = AView->VisibleColumns();
    QStringList lignes;
    QStringList champs;
    for (TGridColumn *c : colonnes)
        champs << ChampCsv(EnteteColonne(c), ASeparator);
    lignes << champs.join(ASeparator);
    for (int record : AView->DataController()->FilteredRecords()) {
        champs.clear();
        for (TGridColumn *c : colonnes)
            champs << ChampCsv(TexteAffiche(AView, record, c), ASeparator);
        lignes << champs.join(ASeparator);
    }

    // Written under another name and put in place only once complete.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        EchecEcriture(AFileName, file.errorString());
    // The byte-order mark lets spreadsheets read the accents as UTF-8.
    QByteArray data = QByteArrayLiteral("\xEF\xBB\xBF");
    data += lignes.join(QStringLiteral("\r\n")).toUtf8();
    data += "\r\n";
    // Without a successful commit, QSaveFile drops its temporary file and leaves an existing
    // target as it was.
    if (file.write(data) != data.size() || !file.commit())
        EchecEcriture(AFileName, file.errorString());
}

void EcrireGrilleXlsx(TGridTableView *AView, const QString &AFileName) {
    AView->AttendreToutesLignes();
    // The workbook is written beside the target under a free name, then renamed over it, so that
    // a failure leaves neither a partial file nor a damaged earlier one.
    QString temp;
    {
        // The template starts with the target's full path, so both files share a folder and the
        // final rename stays on one volume.
        QTemporaryFile probe(QFileInfo(AFileName).absoluteFilePath() + QStringLiteral(".XXXXXX"));
        if (!probe.open())
            EchecEcriture(AFileName, probe.errorString());
        temp = probe.fileName();
    } // removed here: the workbook writer creates it again with the usual permissions
    // Removes the temporary file when an exception leaves the function. EcrireClasseur's own
    // workbook object is destroyed first, so the file is closed by then.
    struct Nettoyage {
        QString path;
        ~Nettoyage() {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } nettoyage{temp};
    EcrireClasseur(AView, temp, AFileName);
    // QFile::rename does not overwrite, so an existing target has to go first.
    if (QFile::exists(AFileName) && !QFile::remove(AFileName))
        EchecEcriture(AFileName, QStringLiteral("le fichier existant ne peut pas être remplacé"));
    if (!QFile::rename(temp, AFileName))
        EchecEcriture(AFileName, QStringLiteral("le fichier ne peut pas être mis en place"));
    // The temporary name no longer exists after the rename; an empty path leaves the cleanup
    // nothing to do.
    nettoyage.path.clear();
}

// False means that nothing was written: no view, no filtered record, or no name chosen. A write
// failure is raised instead of returned.
bool ExporterGrilleCsv(QWidget *AOwner, TGridTableView *AView, const QString &ATitle,
                       const QString &ASeparator) {
    if (!AView)
        return false;
    AView->AttendreToutesLignes();
    if (AView->DataController()->FilteredRecordCount() == 0)
        return false;
    QString filtre = FiltreCsv;
    const QString nom =
        ChoixFichierExport() ? ChoixFichierExport()(AOwner, ATitle, FiltreCsv, &filtre) : QString();
    if (nom.isEmpty())
        return false;
    EcrireGrilleCsv(AView, AvecExtension(nom, QStringLiteral("csv")), ASeparator);
    return true;
}

bool ExporterGrilleExcel(TGridTableView *AView) {
    if (!AView)
        return false;
    const QString filtres = FiltreXlsx + QStringLiteral(";;") + FiltreCsv;
    QString filtre = FiltreXlsx;
    const QString nom =
        ChoixFichierExport()
            ? ChoixFichierExport()(AView, QStringLiteral("Exportation de la grille vers excel"), filtres,
                                   &filtre)
            : QString();
    if (nom.isEmpty())
        return false;
    const QString suffixe = QFileInfo(nom).suffix();
    // A typed suffix wins over the chosen filter: "ventes.csv" gives CSV even under the Excel
    // filter. The filter decides only for a bare name, so "ventes" under the CSV filter becomes
    // "ventes.csv".
    const bool csv = suffixe.isEmpty() ? filtre == FiltreCsv
                                       : suffixe.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    if (csv)
        EcrireGrilleCsv(AView, AvecExtension(nom, QStringLiteral("csv")), QStringLiteral(";"));
    else
        EcrireGrilleXlsx(AView, AvecExtension(nom, QStringLiteral("xlsx")));
    return true;
}
