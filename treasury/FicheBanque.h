#pragma once
// The editor of the documents that move money on one treasury account: its initial balance
// (kind 17), an operation (18) or an adjustment (25). The amount entering the account is the
// header's TTC ("Débit"), the amount leaving it MONTANTPAYE ("Crédit"); the category of the
// document names its account. A document that is one side of a transfer between two accounts
// opens, always on its sending side, in the transfer frame (FicheBanqueTransfert.h).

#include "framework/documents/DocInfoParams.h"
#include "framework/documents/FoBaseDocument.h"
#include "framework/documents/FrBaseDocument.h"
#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <functional>
#include <memory>

class TDataSet;
class TKvCheckBox;
class TKvDateEdit;
class TKvTextEdit;
class TLayoutGroup;

// The parameters of the treasury editor: for a transfer, the sending and receiving documents and
// their categories (empty for a plain operation).
class TBanqueInfoParams : public TDocInfoParams {
public:
    using TDocInfoParams::TDocInfoParams;
    void assign(const TCustomInfoParams &info) override;
    // "CodeExp", "CodeDest", "CatFactExp", "CatFactDest" (case ignored), a GUID or its text.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    const TGUID &CodeExp() const { return FCodeExp; }
    void SetCodeExp(const TGUID &v) { FCodeExp = v; }
    const TGUID &CodeDest() const { return FCodeDest; }
    void SetCodeDest(const TGUID &v) { FCodeDest = v; }
    const TGUID &CatFactExp() const { return FCatFactExp; }
    void SetCatFactExp(const TGUID &v) { FCatFactExp = v; }
    const TGUID &CatFactDest() const { return FCatFactDest; }
    void SetCatFactDest(const TGUID &v) { FCatFactDest = v; }

private:
    TGUID FCodeExp;
    TGUID FCodeDest;
    TGUID FCatFactExp;
    TGUID FCatFactDest;
};

// Looks, for an existing document, for the transfer it belongs to and turns the parameters to its
// sending side (the receiving side asked for becomes CodeDest); answers whether the transfer frame
// applies: a transfer found, or a new document for which a receiving category was given.
bool PreparerCadreBanque(TBanqueInfoParams &AParams);

// The category the window's layout is kept under: the document category, with bit 0 of its first
// word inverted for a transfer, so that a transfer and a plain operation of one category keep
// their own size and position.
TGUID CategorieDispositionBanque(const TBanqueInfoParams &AParams);

// The encashment rules on a header row (fields CHQESCOMPTE and DATEESC): the box checked on a row
// without date stamps ANow, an existing date is kept, the box unchecked clears the date; a date
// set checks the box, a date cleared unchecks it.
void EncaissementCoche(TDataSet &AEntete, bool ACoche, TDateTime ANow);
void EncaissementDate(TDataSet &AEntete);

class TFrKvFicheBanque : public TFrBaseDoc {
    Q_OBJECT
public:
    explicit TFrKvFicheBanque(QWidget *AOwner);
    ~TFrKvFicheBanque() override;

    TBanqueInfoParams *InfoParams() const { return static_cast<TBanqueInfoParams *>(FInfo.get()); }
    const TTresoreInfo *TresorInfo() const { return FTresorInfo.get(); }

    void ApresChargement() override;
    void LierEntete() override;

    // Handlers (public so that tests drive them as the user does).
    void ChqEscomptePropertiesEditValueChanged(QObject *Sender);
    void DateEscPropertiesEditValueChanged(QObject *Sender);

    // The clock of the encashment stamp; tests fix it.
    std::function<TDateTime()> Maintenant;

    TLayoutGroup *grpEncaissement() const { return FgrpEncaissement; }
    TKvCheckBox *ChqEscompte() const { return FChqEscompte; }
    TKvDateEdit *DateEsc() const { return FDateEsc; }
    TKvTextEdit *NomBanque() const { return FNomBanque; }
    TKvTextEdit *NoBanque() const { return FNoBanque; }

protected:
    // The receiving document's header (the transfer frame's); none here.
    virtual TDataSet *DataSetDestinataire() { return nullptr; }
    // Tells the sender's account and shows it; shared by the transfer frame.
    void ChargerCompte();
    // The receiving account's controls, made here but placed only by the transfer frame.
    TKvTextEdit *FNomBanqueDes = nullptr;
    TKvTextEdit *FNoBanqueDes = nullptr;
    TKvCheckBox *FChqEscompteDes = nullptr;
    TKvDateEdit *FDateEscDes = nullptr;
    TLayoutGroup *FgrpCompte = nullptr;
    TLayoutGroup *FgrpExpediteur = nullptr;
    TLayoutGroup *FgrpReferences = nullptr;
    TLayoutGroup *FgrpMontants = nullptr;
    TLayoutGroup *FgrpAutres = nullptr;

private:
    std::unique_ptr<TTresoreInfo> FTresorInfo;
    TKvTextEdit *FNomBanque = nullptr;
    TKvTextEdit *FNoBanque = nullptr;
    TKvCheckBox *FChqEscompte = nullptr;
    TKvDateEdit *FDateEsc = nullptr;
    TLayoutGroup *FgrpEncaissement = nullptr;
};

// "Opération banque": the window of the treasury documents; it picks the plain or the transfer
// frame when it is made.
class TFoKvFicheBanque : public TfoCustomDocument {
public:
    explicit TFoKvFicheBanque(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
