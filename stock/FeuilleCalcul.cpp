/*
 * Reads one sheet of a spreadsheet or .csv file into a plain table of texts. Each reader loads a
 * temporary workbook or sheet, and one helper copies the cell texts out, so the result does not
 * depend on the workbook afterwards. The extension decides the reader; an .xls sheet is padded to
 * full width, while other rows keep their own length.
 */
#include "stock/FeuilleCalcul.h"

#include "platform/Exception.h"
#include "platform/workbook/Workbook.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <algorithm>

// The width of the longest row, 0 for an empty sheet. It is recomputed by walking the rows on each
// call, so keep it out of loop conditions.
int TFeuilleCalcul::ColCount() const {
    int n = 0;
    for (const QStringList &l : Lignes)
        n = std::max(n, int(l.size()));
    return n;
}

// Out-of-range positions, including a cell past the end of a short row, give an empty text instead
// of failing.
QString TFeuilleCalcul::Texte(int ARow, int ACol) const {
    if (ARow < 0 || ARow >= Lignes.size() || ACol < 0)
        return QString();
    const QStringList &l = Lignes.at(ARow);
    return ACol < l.size() ? l.at(ACol) : QString();
}

namespace {

// The texts of one sheet; AColonnes pads every row to that many cells.
TFeuilleCalcul TexteFeuille(const TWbSheet *ASheet, int AColonnes = 0) {
    TFeuilleCalcul feuille;
    // A workbook without the requested sheet gives an empty table rather than an error.
    if (!ASheet)
        return feuille;
    for (const auto &row : ASheet->Rows()) {
        QStringList l;
        l.reserve(qsizetype(std::max<size_t>(row.size(), size_t(AColonnes))));
        for (const TWbCell &c : row)
            l.append(c.Text);
        // Pads short rows only: with AColonnes at 5, a row of 3 cells gains 2 empty ones, and with
        // 0 nothing is added.
        while (l.size() < AColonnes)
            l.append(QString());
        feuille.Lignes.append(l);
    }
    return feuille;
}

} // namespace

TFeuilleCalcul LireFeuilleXlsx(const QString &AFichier) {
    TWorkbook wb;
    wb.LoadXlsx(AFichier);
    return TexteFeuille(wb.Sheet(wb.ActiveSheet()));
}

TFeuilleCalcul LireFeuilleXlsxXml(const QByteArray &AFeuille, const QStringList &APartagees,
                                  const QString &AFichier) {
    // The braces matter: with QString() in their place the line would declare a function instead
    // of a sheet.
    TWbSheet s(QString{});
    TWorkbook::ReadXlsxSheetXml(s, AFeuille, APartagees, AFichier);
    return TexteFeuille(&s);
}

TFeuilleCalcul LireFeuilleXls(const QString &AFichier) {
    TWorkbook wb;
    wb.LoadXls(AFichier);
    // a row of an .xls sheet has every column of the sheet
    const TWbSheet *s = wb.Sheet(0);
    return TexteFeuille(s, s ? s->ColCount() : 0);
}

TFeuilleCalcul LireFeuilleCsv(const QString &AFichier) {
    QFile f(AFichier);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Impossible de lire le fichier \"") + AFichier +
                        QStringLiteral("\" : ") + f.errorString());
    return LireTexteCsv(f.readAll());
}

TFeuilleCalcul LireTexteCsv(const QByteArray &AData) {
    // The separator is the one of ";", tab and "," that the first line uses most: a mapping
    // sheet comes from any tool.
    const QByteArray premiere = AData.left(AData.indexOf('\n'));
    char sep = ';';
    // Starting at -1 lets ';' win even when it occurs 0 times, and the strict comparison leaves
    // ties to the earlier candidate: two ';' against two ',' keeps ';'.
    qsizetype plus = -1;
    for (char s : {';', '\t', ','})
        if (const qsizetype n = premiere.count(s); n > plus) {
            plus = n;
            sep = s;
        }
    TWorkbook wb;
    wb.LoadCsvBytes(AData, QString(), QLatin1Char(sep), QLatin1Char('"'));
    return TexteFeuille(wb.Sheet(0));
}

TFeuilleCalcul LireFeuilleCalcul(const QString &AFichier) {
    const QString ext = QFileInfo(AFichier).suffix().toLower();
    if (!QFileInfo::exists(AFichier))
        throw Exception(QStringLiteral("Impossible de lire le fichier \"") + AFichier +
                        QStringLiteral("\" : le fichier n'existe pas"));
    // Only .xls and .csv are routed here; .xlsx and unknown extensions go to LoadFromFile below,
    // which decides what it accepts.
    if (ext == u"xls")
        return LireFeuilleXls(AFichier);
    if (ext == u"csv")
        return LireFeuilleCsv(AFichier);
    TWorkbook wb;
    wb.LoadFromFile(AFichier);
    return TexteFeuille(wb.Sheet(wb.ActiveSheet()));
}
