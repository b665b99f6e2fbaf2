#pragma once
// A transfer between two treasury accounts: two operation documents (kind 18), the sender's credit
// becoming the receiver's debit, tied by one row of lienfact (copied: the sender, pasted: the
// receiver). The sender is the frame's document; the receiver lives in a second dataset written
// in the same saving transaction, version-checked with it (rows locked in the order of their
// ids) and deleted with it.

#include "treasury/FicheBanque.h"

#include <QtCore/QString>
#include <memory>

class TDataSource;
class TKvComboBox;
class TKvPgDataSet;

class TFrKvFicheBanqueTransfert : public TFrKvFicheBanque {
    Q_OBJECT
public:
    explicit TFrKvFicheBanqueTransfert(QWidget *AOwner);
    ~TFrKvFicheBanqueTransfert() override;

    TKvPgDataSet *FactureDes() const { return FFactureDes.get(); }
    const TTresoreInfo *TresorInfoDes() const { return FTresorInfoDes.get(); }
    TKvComboBox *MagasinDes() const { return FMagasinDes; }
    bool NewDoc() const { return FNewDoc; }
    const QString &NumfactDesApercu() const { return FNumfactDesApercu; }
    const QString &VersionDest() const { return FVersionDest; }

    // Document frame.
    void FermerDonnees() override;
    bool SupprimerFiche() override;
    void ApresChargement() override;
    void CheckVersionDoc() override;
    void LireVersionDoc() override;
    void AnnulerModifications() override;
    void LierEntete() override;
    void UpdateNumfactLie() override;
    void EcrireSnapshot(TDocRecoverySnapshot &ASnapshot) override;
    void EcrireSaisie(TJsonValue &ASections) override;
    void LireSaisie(const TJsonValue &ASections) override;

    void MagasinDesSuitExpediteur();

protected:
    TDataSet *DataSetDestinataire() override;

private:
    void InitialiserDestinataire();
    // Both rows' versions, in the order of their ids.
    void VerifierVersions();

    std::unique_ptr<TKvPgDataSet> FFactureDes;
    std::unique_ptr<TDataSource> FdsFactureDes;
    std::unique_ptr<TTresoreInfo> FTresorInfoDes;
    TKvComboBox *FMagasinDes = nullptr;
    TLayoutGroup *FgrpEncaissementDes = nullptr;
    bool FNewDoc = false;
    QString FNumfactDesApercu;
    QString FVersionDest;
};
