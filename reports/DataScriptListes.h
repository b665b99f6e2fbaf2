#pragma once
// The stored models kept as text: data-export scripts (EXPORTDATA) and user-defined lists
// (USERLISTE, one SQL query shown as a grid with its columns and row actions). Every stored
// content is UTF-8; each family finds its parameters in its text.

#include "reports/DataScript.h"

#include <QtCore/QChar>

class TDataScriptTexte : public TDataScript {
public:
    // The content from the file or the stored copy, whichever the state says is to be read.
    QString LireTexte();
    // Writes the text to Fichier (when its folder exists) and stores it, both with one date.
    void EcrireTexte(const QString &ATexte);
    // Stores the stream's text as UTF-8 without byte-order mark.
    void SaveFileStreamToBlob(QIODevice &AStream, const QString &AFileName, TDateTime ADateFichier) override;
    // Stores the values entered for the named parameters, each statement on its own.
    void EnregistrerValeurs(const QStringList &ANoms, const QStringList &AValeurs);

protected:
    // The text of AFileName when it names an existing file, else LireTexte.
    QString TexteSource(const QString &AFileName);
    // Prepares ASql on the dossier and adds each of its parameters by name (the server's
    // refusal is raised).
    void AjouterParamsSql(std::vector<TDataParamRap> &AListe, const QString &ASql,
                          const THistoriqueParams &AHistorique) const;
};

class TDataScriptExp : public TDataScriptTexte {
public:
    TDataScriptExp();
    QString Sortie;
    QString Corbeille;
    QChar Separateur = QLatin1Char(';');

    void Create() override;
    void Assign(const TDataScript &ASource) override;
    TDataScriptSql Sql() const override;
    QString GetTitleClass() const override { return QStringLiteral("Scripts"); }
    QString GetFiltreFichier() const override;
    void SetItemParams(TKvPgSql &ASql) override;
    void LoadinfoItem(TKvPgSql &ASql) override;
    // From the "PARAMSQL=" lines and the "@@" markers and parameters of the SELECT statements;
    // queries the server refuses are listed in one error raised once the rest is done.
    void RetreiveParamDataFromFile(const QString &AFileName, bool AMajTitre) override;
};

// One column of a user list's grid.
struct TInfoUserGridCol {
    QString Titre;
    QString FieldName;
    bool Visible = true;
    QString Format;
};

// One action of a user list on a row: a window or procedure registered for user lists.
struct TInfoUsertypeAction {
    QString FieldName;
    TGUID TypeAction;
};

class TDataScriptUserList : public TDataScriptTexte {
public:
    std::vector<TInfoUserGridCol> InfoGridCol;
    std::vector<TInfoUsertypeAction> InfotypeAction;
    QString KeyFieldName;

    void Create() override;
    void Assign(const TDataScript &ASource) override;
    TDataScriptSql Sql() const override;
    QString GetTitleClass() const override { return QStringLiteral("Listes"); }
    QString GetFiltreFichier() const override;
    int IndexofGridCol(const QString &AName) const;
    void SetItemParams(TKvPgSql &ASql) override;
    void LoadinfoItem(TKvPgSql &ASql) override;
    void LoadParamFromDataBase() override;
    void SaveItemChildren() override;
    // The parameters and the result columns of the query, as the server describes them.
    void RetreiveParamDataFromFile(const QString &AFileName, bool AMajTitre) override;
};

// A query as it is run: blanks and every trailing ";" (with the blanks between) stripped.
QString RequeteSansPointVirgule(QString ASql);

// The display format of a result column of that type: "#,0" for integers, "#,0.00" for
// floating, money and numeric, empty otherwise.
QString FormatColonneParType(unsigned AOid);
