#pragma once
// The settings page of script records: one row of the dossier table scripts, a Pascal script
// with its context (the document category and the client category it works with, its type and
// its title). Its import reads the script's file into the record, compiles it and keeps the
// compiled form. A script record is run by other users' imports with their own rights, so only an
// administrator of the dossier may change one: other users see the page read-only (the dossier
// refuses their writes as well).

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/dataset/DataSet.h"

#include <memory>

class TKvButtonEdit;
class TKvComboBox;
class TKvLookupComboBox;
class TKvScriptPascal;
class TKvTextEdit;
class Tkv7SynEdit;
class QPushButton;

class TinfoDialogParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
};

class TFrDialogue : public TFrBaseFiche {
public:
    explicit TFrDialogue(QWidget *aOwner);
    ~TFrDialogue() override;

    TKvPgDataSet *GetDataSet() override { return &FScripts; }
    QString GetTitleNode() override;
    bool isEmpty() const override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;
    bool Getreadonly() override;

    // Import: the file of path into script, compiled, its compiled form into ilcode.
    void btactualiseClick();
    // The file chooser of path.
    void ScriptPasButtonClick();

    // The texts of the type: "" for a value with no item, and the item's index back (-1).
    static QString TypeEnTexte(const QVariant &AValue);
    static int TexteEnType(const QString &AText);
    static const QStringList &TypesScript();

    // Whether the session's user may change script records.
    static bool PeutModifier();

    TKvPgDataSet &Scripts() { return FScripts; }
    TKvPgDataSet &Catfact() { return FCatfact; }
    TKvPgDataSet &catcli() { return Fcatcli; }
    Tkv7SynEdit *Memo() const { return FMemo; }
    TKvTextEdit *Titre() const { return FTitre; }
    TKvButtonEdit *ScriptPas() const { return FScriptPas; }
    TKvComboBox *TypeScript() const { return FType; }
    TKvLookupComboBox *CatDocument() const { return FCatDoc; }
    TKvLookupComboBox *CatClients() const { return FCatCli; }
    QPushButton *btactualise() const { return Fbtactualise; }
    TKvScriptPascal *Moteur() const { return FMoteur.get(); }

protected:
    void InitComponent() override;

private:
    void ScriptPasPropertiesEditValueChanged();
    void AfficherType();
    void TypeChoisi();
    void EnEdition();

    TKvPgDataSet FScripts;
    TKvPgDataSet FCatfact;
    TKvPgDataSet Fcatcli;
    TDataSource FSrcScripts;
    TDataSource FSrcCatfact;
    TDataSource FSrccatcli;
    std::unique_ptr<TKvScriptPascal> FMoteur;
    TKvTextEdit *FTitre = nullptr;
    TKvButtonEdit *FScriptPas = nullptr;
    QPushButton *Fbtactualise = nullptr;
    TKvLookupComboBox *FCatDoc = nullptr;
    TKvLookupComboBox *FCatCli = nullptr;
    TKvComboBox *FType = nullptr;
    Tkv7SynEdit *FMemo = nullptr;
    QString FCheminVu; // the path as last loaded or imported
};
