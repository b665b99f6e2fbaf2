#pragma once
// Stored models: report models, data-export scripts and user lists kept in the dossier in a tree
// of applications, classes and items. Every node of every level is a TDataScript of its family's
// class; an item has a key, a title, a file on disk, a stored content and named parameters. The
// families give their table names through one record of statements (Sql).

#include "reports/StockageFichierBlob.h"

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <vector>

class QIODevice;
class TKvPgSql;

enum TDataScriptNiveau { DSN_APPLICATION, DSN_CLASSE, DSN_ITEM };

// One stored parameter: TypeParam is a code of the catalogue of parameter types.
struct TDataParamRap {
    TGUID IdParam;
    int TypeParam = 0;
    QString Param;
    QString Titre;
    QString Valeur;
};

// A parameter history: lines "NAME=caption" (or "NAME"), each with its type code at the same
// index of Types.
struct THistoriqueParams {
    QStringList Lignes;
    std::vector<int> Types;
    void Clear() {
        Lignes.clear();
        Types.clear();
    }
};

// The statements of one family, in this order; the base has them all empty.
struct TDataScriptSql {
    QString Items, Item, Params, HistoriqueParams, Titres, NumCle, CleExiste, Insert, Update, Delete,
        DeleteParams, InsertParam, SelectContenu, UpdateContenu, DeleteContenu, UpdateParamValeur;
};

// What tells the families' statements apart.
struct TDataScriptFamille {
    const char *Table;       // item table
    const char *Alias;       // its alias in the statements
    const char *TableParams; // parameter table
    const char *Proprio;     // owner column of the parameter table
    const char *TableDroits; // rights table
    const char *FmtDefaut;   // default key format
    bool Texte;              // content kept as text (else bytes)
};
// Builds the sixteen statements of a family; AColonnes are the family's own selected columns
// (after the model column), ASetColonnes / AInsertColonnes / AInsertValeurs its own written
// ones, AModele whether it has codemodel_id, AExclureHistorique the parameter name its history
// leaves out (empty: none).
TDataScriptSql ConstruireSqlFamille(const TDataScriptFamille &AFam, const QString &AColonnes,
                                    const QString &AInsertColonnes, const QString &AInsertValeurs,
                                    const QString &ASetColonnes, bool AModele,
                                    const QString &AExclureHistorique);

class TDataScript {
public:
    TDataScript();
    virtual ~TDataScript();
    TDataScript(const TDataScript &) = delete;
    TDataScript &operator=(const TDataScript &) = delete;

    // Constructors: each calls Create first (through the family's override).
    void CreateApplication(TKvPgSql &ASql);
    void CreateClasse(TKvPgSql &ASql, const TGUID &AIdAppli);
    void CreateItem(TKvPgSql &ASql, const TGUID &AIdAppli, const TGUID &AIdClass);
    void CreateNouveau(const TGUID &AIdAppli, const TGUID &AIdClass);
    // Raises "Le modèle demandé n'existe plus (%s)." when the item is gone.
    void CreateFromId(const TGUID &AId);

    TDataScriptNiveau Niveau = DSN_ITEM;
    TGUID IdAppli;
    TGUID IdClass;
    TGUID Id;
    QString Cle;
    QString Titre;
    QString Fichier;
    QString FmtCle;
    QString Description;
    TGUID CodeModel;
    TFileStreamCoexist CodeExistanceFichier = FSC_ALLNOT;
    TDateTime FileDate = 0;
    TDateTime BlobDate = 0;
    int64_t FileSize = 0;
    int64_t BlobSize = 0;
    bool flgModifie = false;
    bool Enabled = true;
    bool FAutoCle = false;
    std::vector<TDataParamRap> Param;

    // Virtual operations.
    virtual void SetItemParams(TKvPgSql &ASql);
    virtual void SaveItemChildren();
    virtual void Create();
    virtual void Assign(const TDataScript &ASource);
    virtual TDataScriptSql Sql() const;
    virtual QString GetTitleClass() const;
    virtual QString GetFiltreFichier() const;
    virtual void LoadinfoItem(TKvPgSql &ASql);
    virtual void LoadParamFromDataBase();
    virtual void SaveDataItemToDataBase();
    virtual void DeleteDataItemFromSql();
    virtual void DeleteContenu();
    virtual void SaveFileStreamToBlob(QIODevice &AStream, const QString &AFileName, TDateTime ADateFichier);
    virtual void SaveBlobToFileName(const QString &AFileName, bool AEffacerContenu);
    virtual void RetreiveParamDataFromFile(const QString &AFileName, bool AMajTitre);

    bool EstItem() const { return Niveau == DSN_ITEM; }
    bool EstNouveau() const { return EstItem() && Id.IsEmpty(); }
    int FindParam(const QString &AName) const;
    void ActualiserEtatFichier();
    // The stored content into AStream (nothing for none), left at position 0.
    void ChargerContenu(QIODevice &AStream) const;
    // Raises "Le fichier %s n'existe pas." when Fichier is missing.
    void SaveFileToStream();
    void UpdateClasse();
    QString GetLastNumCle() const;
    bool CleExiste(const QString &ACle) const;
    void LireTitres(QStringList &AItems) const;
    // How each parameter name was last defined in the family: one line per name, "NAME=caption"
    // when AAvecTitre, else "NAME", with its type code.
    void LireHistoriqueParams(THistoriqueParams &AItems, bool AAvecTitre) const;

protected:
    // Adds the parameter ANom (upper-cased) to AListe while rebuilding the parameters: nothing
    // when AListe holds it; a copy of the model's own parameter of that name when there is one;
    // else a new one with the type, caption and value that ProposerParam gives from AHistorique.
    void AjouterParamParNom(std::vector<TDataParamRap> &AListe, const QString &ANom,
                            const THistoriqueParams &AHistorique) const;
};
