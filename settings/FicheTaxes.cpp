/*
 * Edits one row of taxes whose calculation mode is stored as an integer from 1 to 7 but shown as
 * text. The mode combo has no data binding: a data link carries the field to the combo, and
 * TypeChoisi carries the user's choice back. Both directions raise the data-change counter, which
 * stops a display update from being taken for a choice. The field's text handlers do the
 * conversion between number and label.
 */
#include "settings/FicheTaxes.h"

#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "platform/Inscription.h"

// Shows the stored mode in the combo whenever the record or its mode changes.
class TFrTaFicheTaxes::TLienType : public TDataLink {
public:
    explicit TLienType(TFrTaFicheTaxes *APage) : FPage(APage) {}

protected:
    void DataEvent(TDataEvent AEvent, TField *AField) override {
        // The combo writes each choice to the field at once, so it holds nothing pending to hand
        // over here.
        if (AEvent == deUpdateRecord)
            return;
        // Changes to other fields are ignored; a change reported without a field still refreshes
        // the combo.
        if (AEvent == deFieldChange && AField &&
            AField->FieldName().compare(QLatin1String("TYPEX"), Qt::CaseInsensitive) != 0)
            return;
        FPage->AfficherType();
    }

private:
    TFrTaFicheTaxes *FPage;
};

TFrTaFicheTaxes::TFrTaFicheTaxes(QWidget *aOwner)
    : TFrTaFicheReference(aOwner, InfoParamsClassOf<TFicheTaxesInfoParams>(), QStringLiteral("Taxes"),
                          QStringLiteral("Taxe"), QStringLiteral("LIB")),
      FLien(std::make_unique<TLienType>(this)) {
    auto *lib = new TKvTextEdit;
    lib->setMaxLength(80);
    Lier(lib, "LIB", "Libellé", "Libellé de la taxe");
    FType = new TKvComboBox;
    for (const QString &m : ModesCalcul())
        FType->AddItem(m);
    // Placed without binding, since the field holds a number and the combo lists labels.
    Placer(FType, "TYPEX", "Type", "Mode de calcul de la taxe");
    FType->OnEditValueChanged = [this](QObject *) { TypeChoisi(); };
    FTaxe = Lier(new TKvCalcEdit, "TAXE", "Taxe", "Valeur de la taxe");
    FTvaApres = new TKvCheckBox;
    FTvaApres->setText(QStringLiteral("TVA calculée après la taxe"));
    Lier(FTvaApres, "TVAAPRES", nullptr, "La TVA est calculée après la taxe");
    Lier(new TKvMemo, "OBSERVATION", "Observation");
    auto *flag = new TKvTextEdit;
    flag->setMaxLength(20);
    Lier(flag, "FLAG", "Ident", "Identité sert pour les filtres dans requêtes de rapports");
    Table().AfterInsert = [this](TDataSet *) { TaxesAfterInsert(); };
    // Attached last, because an event leads to AfficherType, which uses FType.
    FLien->SetDataSource(Source());
}

TFrTaFicheTaxes::~TFrTaFicheTaxes() {
    // Detached while the page is still whole, so teardown cannot call back into it.
    FLien->SetDataSource(nullptr);
}

void TFrTaFicheTaxes::InitComponent() {
    FixerRequetes(
        QStringLiteral(
            "SELECT id, typex, lib, taxe, tvaapres, observation, flag\r\nFROM taxes\r\nWHERE id = :id\r\n"),
        QStringLiteral(
            "INSERT INTO taxes (iduser_id, typex, lib, taxe, tvaapres, observation, flag)\r\nVALUES "
            "(COALESCE(public.get_current_user_id(), '00000000-0000-0000-0000-000000000000'::UUID), "
            ":typex, :lib, :taxe, :tvaapres, :observation, :flag)\r\nRETURNING id\r\n"),
        QStringLiteral(
            "UPDATE taxes SET\r\n   typex = :typex,\r\n   lib = :lib,\r\n   taxe = :taxe,\r\n   "
            "tvaapres = :tvaapres,\r\n   observation = :observation,\r\n   flag = :flag\r\nWHERE (id = "
            ":id)\r\n"),
        QStringLiteral("DELETE FROM taxes WHERE (id = :id)\r\n"));
}

const QStringList &TFrTaFicheTaxes::ModesCalcul() {
    // A label's position plus one is the stored value, so reordering or inserting labels would
    // change the meaning of saved rows.
    static const QStringList modes = {
        QStringLiteral("Taxe unique par article"),     QStringLiteral("Taxe unitaire sur quantité article"),
        QStringLiteral("Taxe sur montant HT article"), QStringLiteral("Taxe sur montant TTC article"),
        QStringLiteral("Taxe unique par facture"),     QStringLiteral("Taxe sur montant HT facture"),
        QStringLiteral("Taxe sur montant TTC facture")};
    return modes;
}

QString TFrTaFicheTaxes::TexteType(const QVariant &AValue) {
    bool ok = false;
    const int v = AValue.isValid() && !AValue.isNull() ? AValue.toInt(&ok) : 0;
    // For example, 3 gives the label at index 2, "Taxe sur montant HT article"; null, 0 and 8 give
    // an empty text.
    return ok && v >= 1 && v <= ModesCalcul().size() ? ModesCalcul().at(v - 1) : QString();
}

int TFrTaFicheTaxes::ValeurType(const QString &ATexte) {
    // An unknown text has index -1 and so becomes 0, which TexteType shows as empty.
    return int(ModesCalcul().indexOf(ATexte)) + 1;
}

void TFrTaFicheTaxes::TaxesTYPEXGetText(TField *Sender, QString &Text, bool) {
    Text = TexteType(Sender->Value());
}

void TFrTaFicheTaxes::TaxesTYPEXSetText(TField *Sender, const QString &Text) {
    Sender->SetAsInteger(ValeurType(Text));
}

void TFrTaFicheTaxes::TaxesAfterInsert() {
    AvecDataChg([this] {
        Table().FieldByName(QStringLiteral("TYPEX"))->SetAsInteger(1);
        Table().FieldByName(QStringLiteral("TAXE"))->SetAsFloat(0);
        Table().FieldByName(QStringLiteral("TVAAPRES"))->SetAsBoolean(false);
    });
}

void TFrTaFicheTaxes::ApresChargement() {
    TField *type = Table().FieldByName(QStringLiteral("TYPEX"));
    // Set before AfficherType, which looks up the field's text among the labels; without the
    // handler the text would not be a label and the combo would show no choice.
    type->OnGetText = &TaxesTYPEXGetText;
    type->OnSetText = &TaxesTYPEXSetText;
    AfficherType();
}

void TFrTaFicheTaxes::AfficherType() {
    TField *type = Table().Active() ? Table().FindField(QStringLiteral("TYPEX")) : nullptr;
    AvecDataChg([&] { FType->SetItemIndex(type ? int(ModesCalcul().indexOf(type->Text())) : -1); });
}

void TFrTaFicheTaxes::TypeChoisi() {
    if (flgDataChg() || !Table().Active())
        return;
    // Read before Edit, whose state change can reach the link and put the old mode back in the
    // combo.
    const QString libelle = FType->currentText();
    AvecDataChg([&] {
        if (Table().State() != dsEdit && Table().State() != dsInsert)
            Table().Edit();
        // Goes through TaxesTYPEXSetText: choosing the fifth label stores 5.
        Table().FieldByName(QStringLiteral("TYPEX"))->SetText(libelle);
    });
}

namespace {
const TInscription gInscriptionTaxes([] { InscrirePage(PageClasseOf<TFrTaFicheTaxes>(), TSD_TAXE); });
} // namespace
