/*
 * Edits one CATPRIX row and, beside it, the session's choice of default tariff, which is stored
 * outside the row. Actualiser opens the dataset on a key, or appends a row when there is none, and
 * a data link then calls DSDataChange whenever the dataset moves to a record. DSDataChange brings
 * the two unbound controls, the mode list and the default box, in line with the record, while
 * ModeChoisi and DefaultClick carry the user's choices the other way. A shared change counter
 * keeps these two directions from triggering each other.
 */
#include "settings/FicheCatPrix.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "framework/CompteurCategorie.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "platform/Inscription.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QCheckBox>

namespace {
// One spelling of the key for GetIdDefaut and SetIdDefaut, so that what one writes the other
// finds.
const QString &CleCatPrixDefaut() {
    static const QString cle = QStringLiteral("CATPRIX_DEFAULT");
    return cle;
}
} // namespace

// Tells the page when the dataset moves to a record (opened, scrolled, a row appended), not when
// an edit of the record starts.
class TFrKvFicheCatPrix::TLienCatPrix : public TDataLink {
public:
    // The page is held by plain pointer, which is enough because the page owns this link and
    // detaches it in its destructor.
    explicit TLienCatPrix(TFrKvFicheCatPrix *APage) : FPage(APage) {}

protected:
    void DataEvent(TDataEvent AEvent, TField *AField) override {
        // An event that names a field concerns that field's value alone and is ignored; the
        // default box and the mode list are refreshed for events about the whole record.
        if (!AField && (AEvent == deDataSetChange || AEvent == deDataSetScroll))
            FPage->DSDataChange();
    }

private:
    TFrKvFicheCatPrix *FPage;
};

TFrKvFicheCatPrix::TFrKvFicheCatPrix(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheCatPrixInfoParams>()), FSrc(&Fcatprix),
      FLien(std::make_unique<TLienCatPrix>(this)) {
    Fcatprix.SetName(QStringLiteral("catprix"));
    Fcatprix.SetKeyFieldName(QStringLiteral("id"));
    Construire();
    // Attached last, once Construire has made the controls that DSDataChange writes to.
    FLien->SetDataSource(&FSrc);
}

TFrKvFicheCatPrix::~TFrKvFicheCatPrix() {
    // Detached before the members go, so that no dataset event can call back into a page being
    // destroyed.
    FLien->SetDataSource(nullptr);
}

// The stored value is the position in this list; the digit in front of each label is only text and
// has to be kept in step with it.
const QStringList &TFrKvFicheCatPrix::ModesCalcul() {
    static const QStringList modes = {
        QStringLiteral("0: Tarif saisie manuellement"), QStringLiteral("1: CUMP *(1+ MARGE/100)"),
        QStringLiteral("2: PUA * (1+MARGE/100)"), QStringLiteral("3: CUA *(1+ MARGE/100)")};
    return modes;
}

// A stored 2 gives "2: PUA * (1+MARGE/100)". Null, a value that is not a number, and 7 or -3 all
// give an empty text, because ok starts false and the range is checked before the list is read.
QString TFrKvFicheCatPrix::TexteModeCalcul(const QVariant &AValue) {
    bool ok = false;
    const int v = AValue.isValid() && !AValue.isNull() ? AValue.toInt(&ok) : -1;
    return ok && v >= 0 && v < ModesCalcul().size() ? ModesCalcul().at(v) : QString();
}

// The fourth label gives 3. A text not in the list gives -1 from indexOf, which is raised to 0,
// the manual price mode.
int TFrKvFicheCatPrix::ValeurModeCalcul(const QString &ATexte) {
    return std::max(0, int(ModesCalcul().indexOf(ATexte)));
}

TGUID TFrKvFicheCatPrix::GetIdDefaut() {
    return CompteurCategorie::LireDefaut(CleCatPrixDefaut());
}

void TFrKvFicheCatPrix::SetIdDefaut(const TGUID &AId) {
    // The braced form (the readers of the context accept every GUID text form).
    CompteurCategorie::EcrireDefaut(CleCatPrixDefaut(), AId);
}

void TFrKvFicheCatPrix::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *fiche = root->AddGroup(QStringLiteral("grpCatPrix"), QStringLiteral("Tarif de vente"));
    auto placer = [&](QWidget *AWidget, const char *AName, const char *ACaption, const char *AHint) {
        AWidget->setObjectName(QLatin1String(AName));
        AWidget->setToolTip(QString::fromUtf8(AHint));
        fiche->AddItem(QStringLiteral("itm") + QLatin1String(AName), AWidget, QString::fromUtf8(ACaption));
    };
    FCategorie = new Tkv7MruEdit;
    FCategorie->SetMaxLength(80);
    FCategorie->SetMajuscules(true);
    FCategorie->SetDataBinding(&FSrc, QStringLiteral("CATEGORIE"));
    placer(FCategorie, "CATEGORIE", "Catégorie", "Nom de la catégorie des tarifs");
    FObservation = new Tkv7MruEdit;
    FObservation->SetDataBinding(&FSrc, QStringLiteral("OBSERVATION"));
    placer(FObservation, "OBSERVATION", "Observation", "Observation");
    FMargeBenef = new TKvCalcEdit;
    FMargeBenef->SetDisplayFormat(QStringLiteral("#,0.00##%"));
    FMargeBenef->SetDataBinding(&FSrc, QStringLiteral("MARGEBENEF"));
    placer(FMargeBenef, "MARGEBENEF", "Marge %", "Choisir la marge béneficiare par défaut pour ce tarif");
    // Unlike its neighbours this list has no data binding: DSDataChange sets its position from the
    // field and ModeChoisi writes the choice back.
    FModeCalcul = new TKvComboBox;
    for (const QString &m : ModesCalcul())
        FModeCalcul->AddItem(m);
    FModeCalcul->OnEditValueChanged = [this](QObject *) { ModeChoisi(); };
    placer(FModeCalcul, "MODECALCUL", "Mode calcul", "Mode de calcul des prix (tarif vente)");
    FFlag = new TKvTextEdit;
    FFlag->SetDataBinding(&FSrc, QStringLiteral("FLAG"));
    placer(FFlag, "FLAG", "Ident", "Filtre pour des requettes SQL");
    // Not an editor of the record: the default is written apart from the save.
    FDefault = new QCheckBox(QStringLiteral("Catégorie par défaut"));
    FDefault->setObjectName(QStringLiteral("Default"));
    FDefault->setToolTip(QStringLiteral("Tarif par défaut"));
    fiche->AddItem(QStringLiteral("itmDefault"), FDefault)->SetShowCaption(false);
    // Qt emits clicked for a user's click but not for setChecked, so DSDataChange can tick the box
    // without writing the default again.
    connect(FDefault, &QCheckBox::clicked, this, [this] { DefaultClick(); });
}

void TFrKvFicheCatPrix::InitComponent() {
    Fcatprix.SetDatabase(GetFactDatabase());
    // PRIX has no editor here, yet it is read and written with the rest so that a save puts back
    // the value it found.
    Fcatprix.SetSQL(QStringLiteral("SELECT id, CATEGORIE, OBSERVATION, PRIX, MARGEBENEF, MODECALCUL, "
                                   "FLAG\r\nFROM CATPRIX\r\nWHERE id = :id"));
    Fcatprix.SetSQLInsert(QStringLiteral(
        "INSERT INTO CATPRIX (CATEGORIE, OBSERVATION, PRIX, MARGEBENEF, MODECALCUL, FLAG)\r\nVALUES "
        "(:CATEGORIE, :OBSERVATION, :PRIX, :MARGEBENEF, :MODECALCUL, :FLAG)\r\nRETURNING id"));
    Fcatprix.SetSQLUpdate(QStringLiteral(
        "UPDATE CATPRIX SET\r\n  CATEGORIE = :CATEGORIE,\r\n  OBSERVATION = :OBSERVATION,\r\n  PRIX = "
        ":PRIX,\r\n  MARGEBENEF = :MARGEBENEF,\r\n  MODECALCUL = :MODECALCUL,\r\n  FLAG = :FLAG\r\nWHERE (id "
        "= "
        ":id)"));
    Fcatprix.SetSQLDelete(QStringLiteral("DELETE FROM CATPRIX WHERE (id = :id)"));
    FCategorie->SetSql(
        QStringLiteral("SELECT DISTINCT categorie FROM CATPRIX WHERE id IS NOT NULL ORDER BY categorie"));
    FObservation->SetSql(
        QStringLiteral("SELECT DISTINCT observation FROM CATPRIX WHERE observation IS NOT NULL AND "
                       "observation <> '' ORDER BY observation"));
}

void TFrKvFicheCatPrix::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    Actualiser();
}

void TFrKvFicheCatPrix::Actualiser(const TGUID &AId) {
    // Declared before the guard and so destroyed after it: the modified flag is cleared last, on
    // every way out, including an exception from Open.
    struct TFinChargementPrix {
        TFrKvFicheCatPrix *f;
        ~TFinChargementPrix() { f->SetModifiedByUser(false); }
    } fin{this};
    const TDataChgGuard g(CompteurDataChg());
    Fcatprix.Close();
    // An empty argument means the key the page was opened with; if that is empty too, the page is
    // for a new category and a row is appended below.
    const TGUID id = AId.IsEmpty() ? InfoParams()->Id() : AId;
    Fcatprix.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    Fcatprix.Open();
    // The handlers turn the stored number into its label and back. They must be set before
    // DSDataChange, which looks up the field's text among the labels.
    TField *mode = Fcatprix.FieldByName(QStringLiteral("MODECALCUL"));
    mode->OnGetText = [](TField *AField, QString &AText, bool) { AText = TexteModeCalcul(AField->Value()); };
    mode->OnSetText = [](TField *AField, const QString &AText) {
        AField->SetAsInteger(ValeurModeCalcul(AText));
    };
    if (id.IsEmpty())
        Fcatprix.Append();
    // Called outright because the events raised by Open came before the text handlers above were
    // set.
    DSDataChange();
}

void TFrKvFicheCatPrix::DSDataChange() {
    if (!FDefault)
        return;
    // While the guard is held, ModeChoisi returns at once, so setting the list position below is
    // not taken for a choice by the user.
    const TDataChgGuard g(CompteurDataChg());
    const bool lu = Fcatprix.Active();
    const TGUID cle = lu ? Fcatprix.FieldByName(QStringLiteral("id"))->AsGuid() : TGUID();
    // The test for an empty key matters: a new record and a session with no default both give the
    // empty GUID, and comparing them alone would tick the box.
    FDefault->setChecked(!cle.IsEmpty() && cle == GetIdDefaut());
    // A stored 1 reads as the second label and selects position 1; a null mode reads as empty text
    // and gives -1, no selection.
    const int index =
        lu ? int(ModesCalcul().indexOf(Fcatprix.FieldByName(QStringLiteral("MODECALCUL"))->Text())) : -1;
    FModeCalcul->SetItemIndex(index);
}

void TFrKvFicheCatPrix::DefaultClick() {
    if (flgDataChg())
        return;
    // A record not yet saved has no key: ticking it clears the default.
    const TGUID cle = Fcatprix.Active() ? Fcatprix.FieldByName(QStringLiteral("id"))->AsGuid() : TGUID();
    // Unticking writes the empty GUID, which GetIdDefaut reports as no default. The record itself
    // is not touched.
    SetIdDefaut(FDefault->isChecked() ? cle : TGUID());
}

void TFrKvFicheCatPrix::ModeChoisi() {
    if (flgDataChg() || !Fcatprix.Active())
        return;
    // Read before Edit, so that nothing done to the list while the dataset changes state can alter
    // the choice. The counter is tested above and raised only afterwards, or the method would stop
    // on its own guard.
    const QString libelle = FModeCalcul->currentText();
    const TDataChgGuard g(CompteurDataChg());
    if (Fcatprix.State() != dsEdit && Fcatprix.State() != dsInsert)
        Fcatprix.Edit();
    // Goes through the OnSetText handler set in Actualiser, so choosing the third label stores 2.
    Fcatprix.FieldByName(QStringLiteral("MODECALCUL"))->SetText(libelle);
}

QString TFrKvFicheCatPrix::GetTitleNode() {
    return Fcatprix.Active() ? Fcatprix.FieldByName(QStringLiteral("CATEGORIE"))->AsString() : QString();
}

namespace {
// Static initialisation builds this object, which links the page to TSD_TARIF.
const TInscription gInscriptionCatPrix([] { InscrirePage(PageClasseOf<TFrKvFicheCatPrix>(), TSD_TARIF); });
} // namespace
