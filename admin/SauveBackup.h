#pragma once
// "Sauvegarde": writes a dump of the open dossier's database into a chosen folder, and
// "Restauration des données": restores a dump into a new dossier, never over an existing one.
// The restore goes through a provisional database (the dump's tables and data), from which the
// database copies the data into a new dossier database made from the schema script; the
// provisional database is dropped in every case, then the users get their login roles and the
// new dossier is registered. Both run on the main thread while the tools keep the window
// responsive, so a second "Valider" during the work does nothing.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

#include <QtCore/QDateTime>
#include <functional>
#include <memory>

class TInfoUserDossierUIHelper;
class TKvButtonEdit;
class TKvTextEdit;

class TSauveBackupInfoParams : public TCustomInfoParams {
public:
    explicit TSauveBackupInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
    void assign(const TCustomInfoParams &info) override;
    // "Path": the backup folder proposed.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;
    QString Path;
};

class TfrkvSauveBackup : public TFrBaseFiche {
public:
    explicit TfrkvSauveBackup(QWidget *aOwner);
    ~TfrkvSauveBackup() override;
    TSauveBackupInfoParams *InfoParams() const {
        return static_cast<TSauveBackupInfoParams *>(TFrBaseFiche::InfoParams());
    }
    void CreateFrame() override;
    void Actualiser(const TGUID &) override {}
    using TFrBaseFiche::Actualiser;
    bool Getreadonly() override { return false; }
    void BoutonOk() override;
    void BoutonCancel(TCloseAction &Action) override;

    TKvButtonEdit *sauvapath() const { return Fsauvapath; }
    bool EnCours() const { return FEnCours; }
    TInfoUserDossierUIHelper &Helper() { return *FHelper; }

private:
    TKvButtonEdit *Fsauvapath;
    bool FEnCours = false;
    std::unique_ptr<TInfoUserDossierUIHelper> FHelper;
};

class TFoKvSauveBackup : public TFoBase {
public:
    explicit TFoKvSauveBackup(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TfrkvSauveBackup *Sauvegarde() { return static_cast<TfrkvSauveBackup *>(GetFrame()); }
};

class TRestaurerDossierInfoParams : public TCustomInfoParams {
public:
    explicit TRestaurerDossierInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
    void assign(const TCustomInfoParams &info) override;
    // "Path": the folder the file dialog opens in.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;
    QString Path;
};

class TFrKvRestaurerDossier : public TFrBaseFiche {
public:
    explicit TFrKvRestaurerDossier(QWidget *aOwner);
    ~TFrKvRestaurerDossier() override;
    TRestaurerDossierInfoParams *InfoParams() const {
        return static_cast<TRestaurerDossierInfoParams *>(TFrBaseFiche::InfoParams());
    }
    void Actualiser(const TGUID &) override {}
    using TFrBaseFiche::Actualiser;
    bool Getreadonly() override { return false; }
    void BoutonOk() override;
    void BoutonCancel(TCloseAction &Action) override;

    // The file dialog; a chosen file proposes its name for the empty name fields.
    void ChoisirSauvegarde();
    // A file chosen: it goes into the editor and names what is still unnamed.
    void SauvegardeChoisie(const QString &AFichier);
    // The whole restore; raises on failure (the provisional database is gone either way).
    void RestaurerSauvegarde(const QString &AFichier, const QString &ANomDossier, const QString &ANomBase);
    // The provisional database of a restore into ABase started at ATime.
    static QString NomBaseProvisoire(const QString &ABase, const QDateTime &ATime);

    // The time that names the provisional database (now when unset).
    void SetHorloge(std::function<QDateTime()> AHorloge) { FHorloge = std::move(AHorloge); }
    TKvButtonEdit *edSauvegarde() const { return FedSauvegarde; }
    TKvTextEdit *teDossier() const { return FteDossier; }
    TKvTextEdit *teBase() const { return FteBase; }
    bool EnCours() const { return FEnCours; }
    TInfoUserDossierUIHelper &Helper() { return *FHelper; }

private:
    TKvButtonEdit *FedSauvegarde;
    TKvTextEdit *FteDossier;
    TKvTextEdit *FteBase;
    bool FEnCours = false;
    std::function<QDateTime()> FHorloge;
    std::unique_ptr<TInfoUserDossierUIHelper> FHelper;
};

class TFoKvRestaurerDossier : public TFoBase {
public:
    explicit TFoKvRestaurerDossier(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvRestaurerDossier *Restauration() { return static_cast<TFrKvRestaurerDossier *>(GetFrame()); }
};
