#pragma once
// TKvScriptPascal: the Pascal script engine of the program. It owns one script, loads into it the
// registered script modules (the language's library, the data-layer classes and the report's
// components) and adds the functions of the category "Velmor7": text files read in a chosen code
// page and written in UTF-8, SQL statements on the dossier database through numbered handles,
// and the class TKvSheet, a spreadsheet or delimited text file seen as rows of texts.
//
//   TKvScriptPascal moteur(owner);
//   QString erreur;
//   if (!moteur.PrepareScript(erreur, &source)) report(erreur);
//   moteur.fsScript().Execute();          // a run error raises
//   moteur.fsScript().Variable(QStringLiteral("FICHIERCSV")).ToStr();
//
// An error raised inside one of these functions is first shown to the user (prompts service),
// then raised again into the script, whose try block may catch it. Statements still open are
// freed with the engine.

#include "platform/pascal/PascalLibrary.h"
#include "platform/pascal/PascalScript.h"
#include "platform/workbook/Workbook.h"

#include <QtCore/QObject>
#include <functional>
#include <memory>
#include <vector>

class TKvPgSql;
class TKvPgDataBase;

using TOnInitValue = std::function<void(TPascalScript &AScript)>;

class TKvScriptPascal : public QObject {
public:
    explicit TKvScriptPascal(QObject *AOwner = nullptr);
    ~TKvScriptPascal() override;

    TPascalScript &fsScript() { return *FfsCript; }
    const TOnInitValue &OnInitValue() const { return FOnInitValue; }
    void SetOnInitValue(TOnInitValue AHandler) { FOnInitValue = std::move(AHandler); }

    // Compiles ALines (or the source already in the script when null). False with the error
    // text "Erreur de script à ligne:colonne : message" on a compile error; never raises for it.
    bool PrepareScript(QString &AScriptError, const QStringList *ALines = nullptr);

    // The connection the statements use: the dossier connection unless set (not owned).
    void SetDatabase(TKvPgDataBase *ADatabase) { FDatabase = ADatabase; }

    // Handles in use, for tests and the debugger: the slots of the statement array.
    int HandleSlots() const { return int(FRequetes.size()); }

private:
    void Inscrire();
    TKvPgSql &Requete(int64_t AHandle) const;
    TPsValue Valeur(TKvPgSql &ASql, int ACol) const;

    std::unique_ptr<TPascalScript> FfsCript;
    std::vector<std::unique_ptr<TKvPgSql>> FRequetes;
    TOnInitValue FOnInitValue;
    TKvPgDataBase *FDatabase = nullptr;
};

// A workbook opened by a script, its active sheet seen as rows of cell texts.
class TKvSheet {
public:
    // Applies the default separator and quote to the process's delimited-text settings, then
    // loads; raises (and leaves no sheet) when the file or the sheet cannot be read.
    TKvSheet(const QString &AFile, const QString &ANameSheet);

    void LoadFromFile(const QString &AFile, const QString &ANameSheet);
    void SaveToFile(const QString &AFile) const;
    // Sorts the data rows (row 0 is the header) by the named columns; nothing for 2 rows or fewer.
    void Sort(const QString &AColumns, bool AAscending);
    // The cell texts of one row, in the sheet's one list (the next call overwrites it).
    TPsStrings &getLine(int AIndex);
    int Count() const { return FCount; }
    const QString &ListSeparateur() const { return FListSeparateur; }
    void SetListSeparateur(const QString &AValue);
    const QString &Quote() const { return FQuote; }
    void SetQuote(const QString &AValue);

private:
    TWorkbook FSheet;
    int FCount = 0;
    TWbSheet *FTable = nullptr;
    QString FListSeparateur;
    QString FQuote;
    TPsStrings FlistChamps;
};
