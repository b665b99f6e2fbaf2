/*
 * Shows the cost price and margins of the articles sold over a period in a read-only grid,
 * computed by a database function that takes its parameters as one JSON text. The controls hold
 * the current method: Methode reads them, ParametreCalcul adds the period and the other list
 * filters, and once the grid is filled AfficherSynthese sums its rows into the label. CreateFrame
 * loads the saved method under a guard before the first fill; after that, a change in a control
 * goes through ParametreModifie and computes again. An administrator can save the method shown as
 * the default.
 */
#include "dashboards/windows/CoutRevientVentes.h"

#include "dashboards/windows/TdbExploration.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/FormatFloat.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <cmath>

namespace {

// The first statement takes its whole input as one JSON text, the second returns the saved method
// as JSON and the third stores it. The parameter names here must match those given to ParamByName
// and NeedParam below.
const char *const CrvSqlCalcul = "SELECT * FROM public.calc_cout_revient_ventes(:param)";
const char *const CrvSqlLire = "SELECT public.cout_revient_config_lire(:codeperiode)";
const char *const CrvSqlEnregistrer = "SELECT public.cout_revient_config_enregistrer(:p::jsonb)";

const QString CrvTitre = QStringLiteral("Coût de revient des articles vendus");

QString CrvNombre(double AValeur) {
    return FormatFloat(QStringLiteral("#,0.00"), AValeur);
}

// A cell of the result as a number; false for a null cell.
bool CrvCellule(TKv7PgSqlGridView *AView, int ARecord, const char *AChamp, double &AValeur) {
    TGridColumn *c = AView->ColByName(QLatin1String(AChamp));
    if (!c)
        return false;
    // AValeur is left untouched when the column is missing or the cell is null, so a caller can
    // preset it. A value that does not convert sets it to 0 and returns false.
    const QVariant v = AView->DataController()->Value(ARecord, c->Index());
    if (v.isNull() || !v.isValid())
        return false;
    bool ok = false;
    AValeur = v.toDouble(&ok);
    return ok;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The method, its JSON and the summary

void AppliquerConfigCoutRevient(const QString &AJson, TCoutRevientMethode &AMethode) {
    // Each field is applied on its own over what AMethode already holds. With mode_imputation 5
    // and base_imputation 2, the mode keeps its former value and the base becomes 2.
    TJsonValue doc;
    try {
        doc = Json::Parse(AJson);
    } catch (const std::exception &e) {
        // Unreadable JSON is logged and leaves the method unchanged, so the window can still open
        // with the values it had.
        ErrorSink::Journaliser(e, QStringLiteral("AppliquerConfigCoutRevient"));
        return;
    }
    if (!doc.is_object())
        return;
    int n = 0;
    // The accepted range 0 to 2 matches the three entries of the mode box; the value is later used
    // as its item index.
    if (JsonLireEntier(&doc, QStringLiteral("mode_imputation"), n) && n >= 0 && n <= 2)
        AMethode.Mode = n;
    if (JsonLireEntier(&doc, QStringLiteral("base_imputation"), n) && n >= 0 && n <= 2)
        AMethode.Base = n;
    const auto taux = doc.find("taux_forfaitaire");
    // A rate written as text, such as "15", is not taken; it must be a JSON number.
    if (taux != doc.end() && taux->is_number())
        AMethode.Taux = taux->get<double>();
    const auto booleen = [&doc](const char *ACle, bool &AValeur) {
        // JsonLireBooleen also reads the texts "true" and "false": only a JSON Boolean counts.
        const auto i = doc.find(ACle);
        // Read into a local first, so that a missing key or a value of another type leaves the
        // caller's setting alone.
        bool lu = false;
        if (i != doc.end() && i->is_boolean() && JsonLireBooleen(&doc, QLatin1String(ACle), lu))
            AValeur = lu;
    };
    booleen("inclure_employes", AMethode.InclureEmployes);
    booleen("inclure_paie", AMethode.InclurePaie);
}

// Writes the same five keys that AppliquerConfigCoutRevient reads, so the two must change
// together. ParametreCalcul uses shorter names for three of them ("mode", "base", "taux") because
// it feeds another database function.
QString JsonConfigCoutRevient(const TCoutRevientMethode &AMethode) {
    TKvPgJsonParams json;
    json.Add(QStringLiteral("mode_imputation"), int32_t(AMethode.Mode));
    json.Add(QStringLiteral("base_imputation"), int32_t(AMethode.Base));
    json.Add(QStringLiteral("taux_forfaitaire"), AMethode.Taux);
    json.Add(QStringLiteral("inclure_employes"), AMethode.InclureEmployes);
    json.Add(QStringLiteral("inclure_paie"), AMethode.InclurePaie);
    return json.ToJson();
}

void TCumulCoutRevient::Ajouter(double AValeur) {
    // Each amount is rounded to a whole ten-thousandth before it is added, so the sum does not
    // depend on the order of the rows: 12.34 adds 123400.
    FUnites += int64_t(std::llround(AValeur * 10000.0));
}

QString TexteSyntheseCoutRevient(const TSyntheseCoutRevient &S) {
    if (S.Articles == 0)
        return QStringLiteral("Aucune vente sur la période sélectionnée.");
    // The count fills %1 alone, then a single call fills %2 to %9 at once. The "%" given as the
    // unit of the rate is therefore never taken for a marker.
    return QStringLiteral(
               "%1 article(s) | CA HT : %2 | Coût achat CUMP : %3 | Charges indirectes imputées : %4 "
               "(pool expl. %5 + employés %6, taux : %7 %8) | Marge nette : %9")
        .arg(S.Articles)
        .arg(CrvNombre(S.CaHt.Valeur()), CrvNombre(S.CoutAchat.Valeur()), CrvNombre(S.Charges.Valeur()),
             CrvNombre(S.PoolCharges), CrvNombre(S.PoolEmployes), FormatFloat(QStringLiteral("0.00"), S.Taux),
             S.ParUnite ? QStringLiteral("DA/u") : QStringLiteral("%"), CrvNombre(S.MargeNette.Valeur()));
}

// ---------------------------------------------------------------------------------------------
// Design

TFrKvCoutRevientVentes::TFrKvCoutRevientVentes(QWidget *aOwner) : TFrBasekvSqlGrid(aOwner) {
    // The constructor only builds columns and controls; no query runs before CreateFrame.
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    using enum TColonneListe::TVue;
    using K = TGridEditorKind;
    // The field names are also the ones AfficherSynthese looks up, so a renamed column has to
    // change there too. The two pool columns are never displayed but must stay in the list,
    // because the summary reads its pools from them.
    CreerColonnesListe(v, {
                              {"ID", "ID", Jamais, K::Text, 0},
                              {"CODEARTICLE", "Code article", Montree, K::Text, 105},
                              {"DESIGNATION", "Désignation", Montree, K::Text, 220},
                              {"CATARTICLE", "Famille", Montree, K::Text, 135},
                              {"UNITE", "Unité", Montree, K::Text, 55},
                              {"QUANTITE", "Qté vendue", Montree, K::Calc, 0},
                              {"CA_HT", "CA HT", Montree, K::Calc, 0},
                              {"PU_VENTE_MOYEN", "PV moy. HT", Montree, K::Calc, 0},
                              {"COUT_ACHAT_DIRECT", "Coût achat (CUMP)", Montree, K::Calc, 0},
                              {"COUT_ACHAT_UNITAIRE", "CUMP unit.", Montree, K::Calc, 0},
                              {"CHARGES_INDIRECTES", "Charges indirectes", Montree, K::Calc, 0},
                              {"CHARGES_INDIRECTES_UNIT", "Chg ind. unit.", Montree, K::Calc, 0},
                              {"COUT_REVIENT_TOTAL", "Coût de revient total", Montree, K::Calc, 0},
                              {"COUT_REVIENT_UNITAIRE", "Coût revient unit.", Montree, K::Calc, 0},
                              {"MARGE_BRUTE", "Marge brute", Montree, K::Calc, 0},
                              {"MARGE_NETTE", "Marge nette", Montree, K::Calc, 0},
                              {"TAUX_MARGE_NETTE", "Marge nette %", Montree, K::Calc, 0},
                              {"TAUX_INDIRECT_APPLIQUE", "Taux ind. appliqué", Montree, K::Calc, 0},
                              {"POOL_CHARGES_INDIRECTES", "Pool charges indirectes", Jamais, K::Calc, 0},
                              {"POOL_CHARGES_EMPLOYES", "Pool charges employés", Jamais, K::Calc, 0},
                              {"MODE_APPLIQUE", "Mode appliqué", Jamais, K::Calc, 0},
                              {"BASE_APPLIQUE", "Base appliquée", Jamais, K::Calc, 0},
                          });
    // Quantities and amounts get a footer sum; unit prices and rates do not, as adding them means
    // nothing: 10 and 30 a unit do not make a price of 40.
    const struct {
        const char *Champ;
        const char *Format; // the cells' mask
        bool Somme;
    } nombres[] = {
        {"QUANTITE", "#,0.##", true},
        {"CA_HT", "#,0.00", true},
        {"PU_VENTE_MOYEN", "#,0.00", false},
        {"COUT_ACHAT_DIRECT", "#,0.00", true},
        {"COUT_ACHAT_UNITAIRE", "#,0.00", false},
        {"CHARGES_INDIRECTES", "#,0.00", true},
        {"CHARGES_INDIRECTES_UNIT", "#,0.00", false},
        {"COUT_REVIENT_TOTAL", "#,0.00", true},
        {"COUT_REVIENT_UNITAIRE", "#,0.00", false},
        {"MARGE_BRUTE", "#,0.00", true},
        {"MARGE_NETTE", "#,0.00", true},
        // the value is already a percentage: the sign is text
        {"TAUX_MARGE_NETTE", "0.00' %'", false},
        {"TAUX_INDIRECT_APPLIQUE", "#,0.00", false},
    };
    for (const auto &n : nombres) {
        // The result is used without a null test, so each name in nombres must also be in the
        // column list above.
        TGridColumn *c = v->ColByName(QLatin1String(n.Champ));
        c->SetAlignment(TGridAlign::Right);
        c->SetDisplayFormat(QLatin1String(n.Format));
        if (n.Somme)
            c->SetFooterSummary(TGridSummaryKind::Sum, QLatin1String(n.Format));
    }
    v->OptionsView().Footer = true;
    FitemKey = v->ColByName(QStringLiteral("ID"));
    GrilleEnLecture(v);
    // One row an article: no document dates to sort on.
    for (const char *n : {"tridatecreation", "trierdatemodif"})
        if (TBarItem *b = dxBarManager()->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);

    // The parameters: the list's dates, mode, base and rate on the first line; the two boxes and
    // the button on the second.
    const auto indexDans = [](TLayoutGroup *AGroupe, const TLayoutElement *AEnfant) {
        for (int i = 0; i < AGroupe->Count(); ++i)
            if (AGroupe->Child(i) == AEnfant)
                return i;
        return -1;
    };
    TLayoutGroup *filtres = LayoutBase()->FindGroup(QStringLiteral("grpFiltres"));
    // indexDans gives -1 for an element that is not a direct child, hence 0 after the addition.
    // Filters at position 2 give 3, the place just after them; both 0 and a missing filter group
    // end up as -1 in the call below.
    const int apresFiltres = filtres ? indexDans(GrpRoot(), filtres) + 1 : -1;
    TLayoutGroup *groupe = GrpRoot()->AddGroup(QStringLiteral("grpParametres"),
                                               QStringLiteral("Paramètres de calcul du coût de revient"),
                                               apresFiltres > 0 ? apresFiltres : -1);
    groupe->SetDirection(ldVertical);
    TLayoutGroup *ligne1 = groupe->AddLigne(QStringLiteral("grpParametres1"));
    TLayoutGroup *ligne2 = groupe->AddLigne(QStringLiteral("grpParametres2"));
    // The date items are moved, not duplicated, and this comes before the other controls are added
    // so that the dates open the line. A name not found is skipped.
    for (const char *n : {"itmDateDeb", "ItmDateFin"})
        if (TLayoutItem *item = LayoutBase()->FindItem(QLatin1String(n)))
            item->Parent()->MoveTo(item, ligne1);
    // Derives the layout name from the control's name, "cbMode" giving "itmcbMode", and returns
    // the item so that the caller can keep it or alter its caption.
    auto ajouter = [](TLayoutGroup *AGroupe, QWidget *AControle, const char *ANom, const QString &ACaption,
                      const char *AHint) {
        AControle->setObjectName(QLatin1String(ANom));
        AControle->setToolTip(QString::fromUtf8(AHint));
        TLayoutItem *item =
            AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom), AControle, ACaption);
        item->SetHint(QString::fromUtf8(AHint));
        return item;
    };
    // The position of an entry is the mode number that is sent and saved. Inserting or reordering
    // entries would change the meaning of methods already stored.
    FcbMode = new TKvComboBox;
    for (const char *t : {"0 — Direct CUMP seul", "1 — Forfaitaire", "2 — Réel période"})
        FcbMode->AddItem(QString::fromUtf8(t));
    ajouter(ligne1, FcbMode, "cbMode", QStringLiteral("Mode :"),
            "Choisir le mode d'imputation des charges indirectes (forfaitaire ou réel sur la période)");
    // Here too the position is the stored number. Base 2, the quantities sold, is tested by number
    // in AjusterControles and AfficherSynthese.
    FcbBase = new TKvComboBox;
    for (const char *t : {"Coût d'achat CUMP", "Chiffre d'affaires HT", "Quantités vendues"})
        FcbBase->AddItem(QString::fromUtf8(t));
    ajouter(ligne1, FcbBase, "cbBase", QStringLiteral("Base :"),
            "Clé de répartition des charges indirectes entre les articles vendus");
    FedTaux = new TKvCalcEdit;
    FedTaux->SetDisplayFormat(QStringLiteral("#,0.00"));
    FedTaux->setMinimumWidth(90);
    // The item is kept because AjusterControles changes its caption with the base.
    FitmTaux = ajouter(ligne1, FedTaux, "edTaux", QStringLiteral("Taux (%) :"),
                       "Taux forfaitaire (%) ou forfait par unité vendue (utilisé en mode forfaitaire)");
    // The pointer is taken by reference so that the lambda fills the member itself. The box
    // carries its own text, so the caption of the layout item is hidden.
    auto coche = [&](TKvCheckBox *&ACase, const char *ANom, const char *ACaption, const char *AHint) {
        ACase = new TKvCheckBox;
        ACase->setText(QString::fromUtf8(ACaption));
        ajouter(ligne2, ACase, ANom, QString(), AHint)->SetShowCaption(false);
    };
    coche(FchkInclureEmployes, "chkInclureEmployes", "Inclure règlements employés",
          "Inclure les règlements employés (typex = 16) dans le total des charges indirectes en mode réel");
    coche(FchkInclurePaie, "chkInclurePaie", "Inclure fiches de paie",
          "Inclure les fiches de paie (typex = 20) dans le total des charges indirectes en mode réel");
    FbtEnregistrerCfg = new QPushButton(QStringLiteral("Enregistrer par défaut"));
    // In a dialog, Qt could otherwise let the Enter key press this button and save the default
    // method unintentionally.
    FbtEnregistrerCfg->setAutoDefault(false);
    FbtEnregistrerCfg->setFixedSize(165, 25);
    FitmEnregistrerCfg = ajouter(ligne2, FbtEnregistrerCfg, "btEnregistrerCfg", QString(),
                                 "Enregistrer ces paramètres comme méthode de calcul par défaut du dossier "
                                 "(administrateur)");
    FitmEnregistrerCfg->SetShowCaption(false);
    FitmEnregistrerCfg->SetAlignHorz(ahRight);

    FlbSynthese = new QLabel;
    FlbSynthese->setObjectName(QStringLiteral("lbSynthese"));
    FlbSynthese->setWordWrap(true);
    GrpRoot()
        ->AddItem(QStringLiteral("itmlbSynthese"), FlbSynthese, QString(), indexDans(GrpRoot(), groupe) + 1)
        ->SetShowCaption(false);

    // One handler serves the five controls, since a recomputation reads them all again and need
    // not know which one changed.
    for (TCustomEdit *e : std::initializer_list<TCustomEdit *>{FcbMode, FcbBase, FedTaux, FchkInclureEmployes,
                                                               FchkInclurePaie})
        e->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { ParametreModifie(); }); };
    connect(FbtEnregistrerCfg, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btEnregistrerCfgClick(); }); });
}

// ---------------------------------------------------------------------------------------------
// Opening, the method and the controls

void TFrKvCoutRevientVentes::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    FitemKey = v->ColByName(QStringLiteral("ID"));
    v->SetSQL({QString::fromLatin1(CrvSqlCalcul)});
    {
        // Setting the controls fires the same handler as a user's change. While the guard lives,
        // ParametreModifie returns at once; without it, loading could start computations with
        // parameters only half set.
        const TDataChgGuard garde(CompteurDataChg());
        ChargerConfig();
    }
    // Called by hand because the handler that normally does it was held back during the load. It
    // comes after the guard's block and before the first computation.
    AjusterControles();
    FPremiereActualisation = true;
    Actualiser(TGUID::Empty());
}

void TFrKvCoutRevientVentes::ChargerConfig() {
    // Starts from the type's own defaults, which stay in force when there is no connection, no
    // row, a Null result or unreadable JSON.
    TCoutRevientMethode m;
    TKvPgDataBase *db = GetFactDatabase();
    if (db && db->Connected()) {
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(CrvSqlLire), true);
        const TGUID exercice = InfoParams()->ExerciceDatePeriode.FCodePeriode;
        // An empty period code is sent as Null, so the database function does not receive an empty
        // identifier as if it were a real one.
        if (exercice.IsEmpty())
            q->ParamByName(QStringLiteral("codeperiode"))->SetNull();
        else
            q->ParamByName(QStringLiteral("codeperiode"))->SetAsGuid(exercice);
        q->Execute();
        if (!q->Eof() && !q->AsIsNull(0))
            AppliquerConfigCoutRevient(q->AsJsonb(0), m);
    }
    // From here on the method lives only in the controls; m is discarded and Methode rebuilds it
    // from them when needed.
    FcbMode->SetItemIndex(m.Mode);
    FcbBase->SetItemIndex(m.Base);
    FedTaux->SetEditValue(m.Taux);
    FchkInclureEmployes->setChecked(m.InclureEmployes);
    FchkInclurePaie->setChecked(m.InclurePaie);
}

TCoutRevientMethode TFrKvCoutRevientVentes::Methode() const {
    TCoutRevientMethode m;
    // A negative index, as for a box with nothing selected, becomes 0: mode 0 and base 0 are the
    // fallback.
    m.Mode = std::max(0, FcbMode->ItemIndex());
    m.Base = std::max(0, FcbBase->ItemIndex());
    m.Taux = FedTaux->Value();
    m.InclureEmployes = FchkInclureEmployes->isChecked();
    m.InclurePaie = FchkInclurePaie->isChecked();
    return m;
}

bool TFrKvCoutRevientVentes::Administrateur() {
    // Without user information for the dossier the answer is false, so the saving button stays
    // hidden.
    const TInfoUserDossier *s = InfoUserDossierExistant();
    return s && s->InfoUser().FAdministrateur;
}

void TFrKvCoutRevientVentes::AjusterControles() {
    // Mode 0 disables all four controls below, mode 1 opens the base and the rate, mode 2 the base
    // and the two boxes. A disabled control keeps its value, and Methode still reads it, so it is
    // still sent and saved.
    const TCoutRevientMethode m = Methode();
    FcbBase->setEnabled(m.Mode == 1 || m.Mode == 2);
    FedTaux->setEnabled(m.Mode == 1);
    FchkInclureEmployes->setEnabled(m.Mode == 2);
    FchkInclurePaie->setEnabled(m.Mode == 2);
    // With base 2 the rate is an amount per unit sold and no longer a percentage; AfficherSynthese
    // chooses the unit of its text by the same test.
    FitmTaux->SetCaption(m.Base == 2 ? QStringLiteral("Forfait / unité :") : QStringLiteral("Taux (%) :"));
    FitmEnregistrerCfg->SetVisible(Administrateur());
}

void TFrKvCoutRevientVentes::ParametreModifie() {
    if (flgDataChg())
        return;
    // The controls are brought in line with the new mode first, then the grid is computed again;
    // the empty identifier asks to stay on the focused row.
    AjusterControles();
    Actualiser(TGUID::Empty());
}

// ---------------------------------------------------------------------------------------------
// The computation

QString TFrKvCoutRevientVentes::ParametreCalcul() const {
    // Combines two sources: the period, dates, "mag" and "idcess" come from the list's parameters,
    // the method from the controls as they stand at the call.
    const TBasekvSqlGridInfoParams *p = InfoParams();
    const TCoutRevientMethode m = Methode();
    TKvPgJsonParams json;
    json.Add(QStringLiteral("codeperiode"), p->ExerciceDatePeriode.FCodePeriode);
    json.Add(QStringLiteral("datedeb"), p->Datedeb, true);
    json.Add(QStringLiteral("datefin"), p->DateFin, true);
    json.Add(QStringLiteral("mag"), p->mag());
    json.Add(QStringLiteral("idcess"), p->IdCession());
    json.Add(QStringLiteral("mode"), int32_t(m.Mode));
    json.Add(QStringLiteral("base"), int32_t(m.Base));
    json.Add(QStringLiteral("taux"), m.Taux);
    json.Add(QStringLiteral("inclure_employes"), m.InclureEmployes);
    json.Add(QStringLiteral("inclure_paie"), m.InclurePaie);
    return json.ToJson();
}

void TFrKvCoutRevientVentes::LoadParams() {
    // The JSON is built inside the callback, so it reflects the controls when the query's
    // parameter is set, not when some earlier copy was made.
    view()->NeedParam(
        [this](TKvPgSql &q) { q.ParamByName(QStringLiteral("param"))->SetAsString(ParametreCalcul()); });
}

void TFrKvCoutRevientVentes::Actualiser(const TGUID &AId) {
    // With parameters in error nothing is computed, and the grid and summary stay as they were.
    if (InfoParams()->flgError)
        return;
    SetTitleForm(CrvTitre);
    TEtapesRemplissage etapes;
    // The parameter has to be set before the query runs, and the summary can only come after the
    // fill because it reads the grid's records, not the database.
    etapes.Avant = [this] { LoadParams(); };
    etapes.Apres = [this] { AfficherSynthese(); };
    // An empty identifier is replaced by that of the focused row, so a recomputation after a
    // changed setting tries to return to the same article.
    RemplirGrilleAuRetour(AId.IsEmpty() ? GuidFocus(QStringLiteral("ID")) : AId,
                          QStringLiteral("TFrKvCoutRevientVentes"), etapes);
}

void TFrKvCoutRevientVentes::AfficherSynthese() {
    TKv7PgSqlGridView *v = view();
    TSyntheseCoutRevient s;
    s.Articles = v->DataController()->RecordCount();
    // Taken from the base alone, whatever the mode, and used only to choose between "DA/u" and "%"
    // after the rate.
    s.ParUnite = Methode().Base == 2;
    // Goes through the records of the data controller. A null cell adds nothing to its sum, but
    // its row still counts as an article.
    for (int r = 0; r < s.Articles; ++r) {
        double x = 0;
        if (CrvCellule(v, r, "CA_HT", x))
            s.CaHt.Ajouter(x);
        if (CrvCellule(v, r, "COUT_ACHAT_DIRECT", x))
            s.CoutAchat.Ajouter(x);
        if (CrvCellule(v, r, "CHARGES_INDIRECTES", x))
            s.Charges.Ajouter(x);
        if (CrvCellule(v, r, "MARGE_NETTE", x))
            s.MargeNette.Ajouter(x);
    }
    // The pools and the rate are taken from the first record instead of being summed: a pool of
    // 1,000 carried by three rows must not show as 3,000. A null cell leaves the starting value of
    // the field.
    if (s.Articles > 0) {
        CrvCellule(v, 0, "POOL_CHARGES_INDIRECTES", s.PoolCharges);
        CrvCellule(v, 0, "POOL_CHARGES_EMPLOYES", s.PoolEmployes);
        CrvCellule(v, 0, "TAUX_INDIRECT_APPLIQUE", s.Taux);
    }
    FlbSynthese->setText(TexteSyntheseCoutRevient(s));
}

// ---------------------------------------------------------------------------------------------
// The default method

void TFrKvCoutRevientVentes::btEnregistrerCfgClick() {
    // Checked again at the click, because the button's visibility dates from the last run of
    // AjusterControles.
    if (!Administrateur()) {
        Prompts::ShowWarning(
            QStringLiteral("Seul un administrateur du dossier peut enregistrer le paramétrage par défaut."));
        return;
    }
    auto q = TKvPgSql::CreateWrite(QString::fromLatin1(CrvSqlEnregistrer), true);
    // Saves the method as the controls show it, including the values of disabled ones; the dates
    // and other filters are not part of it.
    q->ParamByName(QStringLiteral("p"))->SetAsString(JsonConfigCoutRevient(Methode()));
    q->Execute();
    // Reached only when Execute has not thrown, so a failed save is not announced as done.
    Prompts::ShowInformation(
        QStringLiteral("Le paramétrage du coût de revient des articles vendus a été enregistré."));
}

// ---------------------------------------------------------------------------------------------
// Window

void TFrKvCoutRevientVentes::AppliquerLectureSeule(bool) {
    // The requested state is ignored: the rows are computed results, so the grid stays read-only
    // in either case. The parameter controls are not touched here.
    GrilleEnLecture(view());
}

void TFrKvCoutRevientVentes::BoutonCancel(TCloseAction &Action) {
    // A modal window is only hidden and keeps its data; any other is freed, and its data is closed
    // first.
    Action = FlgModale ? caHide : caFree;
    if (Action == caFree)
        FermerDonnees();
}

QString TFrKvCoutRevientVentes::PageAide(const QPoint &) const {
    return QStringLiteral("actions/charges.cout-revient-ventes");
}

TFoKvCoutRevientVentes::TFoKvCoutRevientVentes(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(CrvTitre);
    resize(1240, 700);
    SetFormStyle(fsMDIChild);
}

TFrBaseFicheClass TFoKvCoutRevientVentes::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvCoutRevientVentes>();
}

void TFoKvCoutRevientVentes::FormCreate() {
    TFoBase::FormCreate();
    // The validation item is shown only when the window is modal. The base FormCreate runs first,
    // so this setting is applied after its own.
    ItmValider()->SetVisible(IsModal());
}

namespace {
// The registration runs when this static object is built, at program start, without an explicit
// call. It ties the identifier to the window class and its parameter class, so the identifier must
// stay unique and unchanged.
const TInscription gInscriptionCoutRevientVentes([] {
    InscrireFenetre("{B4E71C3A-9D52-4F8B-A614-2C8E905F31D7}", FormeClasseOf<TFoKvCoutRevientVentes>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});
} // namespace
