#pragma once
// The accounting journals settings page: one journal of comptajournaux with its functional type
// (1 to 11), its label, its short code and the number format of its pieces. A new journal starts
// with the label, code and format of its type and is written on save even when the user typed
// nothing; deleting is the base record frame's (the server keeps a journal that pieces use).

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

#include <QtCore/QStringList>

class TKvComboBox;
class TKvTextEdit;
class Tkv7MruEdit;

class TFicheComptaJournauxInfoParams : public TCustomInfoParams {
public:
    explicit TFicheComptaJournauxInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

// What a new journal of a type starts with.
struct TDefautJournal {
    QString Categorie;
    QString FmtPiece;
    QString CodeJournal;
};

class TFrKvFicheComptaJournaux : public TFrBaseFiche {
public:
    explicit TFrKvFicheComptaJournaux(QWidget *aOwner);
    ~TFrKvFicheComptaJournaux() override;

    // The eleven types as the list shows them, the type being the position + 1.
    static const QStringList &Types();
    // The defaults of a type; false for a type outside 1 to 11.
    static bool DefautJournal(int ATypeX, TDefautJournal &ADefaut);

    TKvPgDataSet *GetDataSet() override { return &FComptaJournaux; }
    QString GetTitleNode() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    TKvPgDataSet &ComptaJournaux() { return FComptaJournaux; }
    TKvComboBox *Type() const { return FType; }
    Tkv7MruEdit *Categorie() const { return FCategorie; }
    Tkv7MruEdit *CodeJournal() const { return FCodeJournal; }
    TKvTextEdit *FmtPiece() const { return FFmtPiece; }

private:
    void Construire();
    void COMPTAJOURNAUXAfterInsert();
    void COMPTAJOURNAUXTYPEXGetText(TField *Sender, QString &Text, bool DisplayText);
    void COMPTAJOURNAUXTYPEXSetText(TField *Sender, const QString &Text);

    TKvPgDataSet FComptaJournaux;
    TDataSource FSrc;
    TKvComboBox *FType = nullptr;
    Tkv7MruEdit *FCategorie = nullptr;
    Tkv7MruEdit *FCodeJournal = nullptr;
    TKvTextEdit *FFmtPiece = nullptr;
};
