#pragma once
// The one sheet a user hands us as a table of texts (a view of the workbook layer): the active sheet of an
// .xlsx workbook, the first sheet of an .xls workbook, or a .csv file. Each cell is kept as the
// text a user would read in it; nothing is written back.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TFeuilleCalcul {
public:
    // The rows in order; a row may be shorter than others (missing cells are empty).
    QList<QStringList> Lignes;

    int RowCount() const { return int(Lignes.size()); }
    int ColCount() const;
    // The display text of a cell; empty outside the sheet.
    QString Texte(int ARow, int ACol) const;
};

// Reads the file by its extension (.xlsx, .xls, .csv, case ignored); raises Exception with a
// French message naming the file when it cannot be read or its kind is unknown.
TFeuilleCalcul LireFeuilleCalcul(const QString &AFichier);

// The readers themselves, for callers that know the kind.
TFeuilleCalcul LireFeuilleXlsx(const QString &AFichier);
TFeuilleCalcul LireFeuilleXls(const QString &AFichier);
TFeuilleCalcul LireFeuilleCsv(const QString &AFichier);

// The cells of an .xlsx sheet part, its shared strings already read; AFichier names the file in
// errors. A cell past XFD1048576 raises: no sheet holds one.
TFeuilleCalcul LireFeuilleXlsxXml(const QByteArray &AFeuille, const QStringList &APartagees,
                                  const QString &AFichier);
// The rows of .csv bytes (UTF-8 with or without its mark, else the Windows code page).
TFeuilleCalcul LireTexteCsv(const QByteArray &AData);
