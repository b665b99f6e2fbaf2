#include "accounting/ComptaImmobilisations.h"

#include "accounting/ComptaJson.h"
#include "accounting/ComptaLots.h"
#include "accounting/ComptaSaisie.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "kit/GridViewState.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

const QString ImmoSqlExercice =
    QStringLiteral("SELECT nom,compta_cloture IS TRUE FROM periodeclotures WHERE id = "
                   "COALESCE(NULLIF(:periode::uuid,'00000000-0000-0000-0000-000000000000'::uuid),"
                   "public.get_current_period_id())");
const QString ImmoSqlTableau = QStringLiteral("SELECT public.compta_immo_tableau(:immo::uuid)::text");
const QString ImmoSqlEnregistrer = QStringLiteral(
    "SELECT public.compta_immo_enregistrer(:id::uuid, :code::text, :designation::text, :compte_immo::text, "
    "NULLIF(:compte_amort::text,''), COALESCE(NULLIF(:compte_dotation::text,''),'681'), "
    ":date_acquisition::text, :date_mise_en_service::text, CAST(:valeur_acquisition::text AS numeric), "
    "CAST(:valeur_residuelle::text AS numeric), :duree_ans::integer, :mode_amort::text, "
    "CAST(NULLIF(:coeff_degressif::text,'') AS numeric), NULLIF(:notes::text,''))::text");
const QString ImmoSqlDotations = QStringLiteral(
    "SELECT public.compta_immo_generer_dotations(:periode::uuid, CAST(NULLIF(:date::text,'') AS date), "
    ":journal::uuid)::text");
const QString ImmoSqlCeder = QStringLiteral(
    "SELECT public.compta_immo_ceder(:immo::uuid, :periode::uuid, CAST(NULLIF(:date_cession::text,'') AS "
    "date), "
    "CAST(:prix_cession::text AS numeric), :compte_creance::text, :journal::uuid, :rebut::boolean)::text");
const QString ImmoSqlCutoff = QStringLiteral(
    "SELECT public.compta_inventaire_generer_cutoff(:periode::uuid, :type_cutoff::text, "
    "CAST(NULLIF(:date_cloture::text,'') AS date), :compte::text, CAST(:montant::text AS numeric), "
    ":libelle::text, :journal::uuid, :periode_suivante::uuid, :date_extourne::text)::text");
const QString ImmoSqlVariation = QStringLiteral(
    "SELECT public.compta_inventaire_variation_stocks(:periode::uuid, CAST(NULLIF(:date::text,'') AS date), "
    ":compte_stock::text, NULLIF(:compte_variation::text,''), CAST(:stock_final::text AS numeric), "
    "NULLIF(:libelle::text,''), :journal::uuid)::text");
const QString ImmoSqlReprise = QStringLiteral(
    "SELECT public.compta_inventaire_reprise_ouverture(:periode::uuid, CAST(NULLIF(:date::text,'') AS date), "
    ":journal::uuid, CAST(:lignes::text AS jsonb))::text");

// The register: one row per asset, in the server's order, the totals repeated on every row.
QString ImmoSqlRegistre() {
    return TFrComptaListeBase::SqlListeDocument(
        QStringLiteral("public.compta_immo_lister(CAST(:statut AS text))"),
        QStringLiteral(
            "(x.l->>'id')::uuid AS id, NULLIF(x.l->>'piece_cession_id','')::uuid AS piece_id,\n"
            " x.l->>'code' AS code, x.l->>'designation' AS designation, x.l->>'compte_immo' AS compte_immo,\n"
            " x.l->>'compte_amort' AS compte_amort, NULLIF(x.l->>'date_mise_en_service','')::date AS "
            "date_mes,\n"
            " x.l->>'mode_amort' AS mode_amort, (x.l->>'duree_ans')::integer AS duree_ans,\n"
            " x.l->>'valeur_acquisition' AS valeur_brut, x.l->>'cumul_amort' AS cumul_amort, x.l->>'vnc' AS "
            "vnc,\n"
            " x.l->>'prochaine_annee' AS prochaine_annee, x.l->>'prochaine_dotation' AS prochaine_dotation,\n"
            " x.l->>'statut_libelle' AS statut_libelle, x.l->>'statut' AS statut,\n"
            " res.a->>'total_brut' AS tot_brut, res.a->>'total_amort' AS tot_amort, res.a->>'total_vnc' AS "
            "tot_vnc"));
}

struct TImmoStatut {
    const char *Item;
    const char *Code;
};
constexpr TImmoStatut ImmoStatuts[] = {
    {"Toutes les immobilisations", "toutes"},
    {"Actives uniquement", "active"},
    {"Cédées uniquement", "cedee"},
    {"Mises au rebut uniquement", "rebut"},
};

const QString ImmoCrLf = QStringLiteral("\r\n");
const TGUID ImmoAucun = TGUID::Empty();

// A number of an answer with 2 decimals and grouped thousands ("0.00" when missing).
QString ImmoNombre(const TJsonValue &AObjet, const char *ACle) {
    QString t = ComptaJson::Texte(AObjet, ACle);
    if (t.isEmpty())
        t = QStringLiteral("0.00");
    return FormaterTexteNombre(t, 2);
}

// An amount as the server expects it: a point and exactly 2 decimals.
QString ImmoMontantEnvoye(TMontant AMontant) {
    return AMontant.Texte();
}

// Runs a write statement whose single value is a JSON document cast to text; AObjet receives it
// when it is an object.
bool ImmoAppel(TKvPgSql &AQuery, TJsonValue &AObjet) {
    AQuery.Execute();
    const QString texte = AQuery.Eof() ? QString() : AQuery.AsString(0);
    return ComptaJson::EssayerObjet(texte, AObjet);
}

QPushButton *ImmoBouton(QWidget *AParent, const char *ANom, const QString &ACaption, const QString &AHint) {
    return ComptaLots::Bouton(AParent, ANom, ACaption, AHint);
}

} // namespace

TFrComptaImmobilisations::TFrComptaImmobilisations(QWidget *AOwner) : TFrComptaListeBase(AOwner) {
    OuvreurPiece = [](QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode) {
        OuvrirPieceComptable(AOwner, APiece, APeriode);
    };
    Construire();
}

TFrComptaImmobilisations::~TFrComptaImmobilisations() {
    if (view())
        view()->OnFocusedRecordChanged = nullptr;
}

void TFrComptaImmobilisations::Construire() {
    TLayoutGroup *root = GrpRoot();
    // The window works on the exercise it resolved: the list's period and date filters are hidden.
    ComptaLots::MasquerFiltresBase(root);
    int position = ComptaLots::IndexGrille(root);

    FlbTitre =
        new QLabel(QStringLiteral("Registre des immobilisations (20x/21x) et travaux d'inventaire"), this);
    FlbTitre->setObjectName(QStringLiteral("lbTitre"));
    QFont police = FlbTitre->font();
    police.setBold(true);
    FlbTitre->setFont(police);
    root->AddItem(QStringLiteral("itmTitre"), FlbTitre, {}, position++)->SetShowCaption(false);

    TLayoutGroup *filtres = root->AddLigne(QStringLiteral("grpImmoFiltres"), position++);
    FcbStatut = new TKvComboBox(this);
    FcbStatut->setObjectName(QStringLiteral("cbStatut"));
    FcbStatut->setToolTip(
        QStringLiteral("Filtrer les immobilisations par statut : actives, cédées ou mises au rebut"));
    for (const TImmoStatut &s : ImmoStatuts)
        FcbStatut->AddItem(QString::fromUtf8(s.Item));
    FcbStatut->SetItemIndex(-1);
    FcbStatut->setMinimumWidth(220);
    filtres->AddItem(QStringLiteral("itmStatut"), FcbStatut, QStringLiteral("Statut des biens"));
    FedDateInventaire = new TKvDateEdit(this);
    FedDateInventaire->setObjectName(QStringLiteral("edDateInventaire"));
    FedDateInventaire->setToolTip(
        QStringLiteral("Date comptable utilisée pour les dotations, cessions et écritures d'inventaire"));
    filtres->AddItem(QStringLiteral("itmDateInventaire"), FedDateInventaire,
                     QStringLiteral("Date d'inventaire / clôture"));

    FlbSynthese =
        new QLabel(QStringLiteral("Parc immobilisé actif — Valeur brute : 0,00 DA  |  Amortissements "
                                  "cumulés : 0,00 DA  |  VNC nette : 0,00 DA"),
                   this);
    FlbSynthese->setObjectName(QStringLiteral("lbSynthese"));
    FlbSynthese->setWordWrap(true);
    root->AddItem(QStringLiteral("itmSynthese"), FlbSynthese, {}, position++)->SetShowCaption(false);

    // Under the grid: the asset buttons, the inventory buttons, the status line.
    FbtActualiser =
        ImmoBouton(this, "btActualiser", QStringLiteral("Actualiser"),
                   QStringLiteral("Recharger le registre des immobilisations et actualiser la synthèse"));
    FbtNouvelle = ImmoBouton(this, "btNouvelle", QStringLiteral("Nouvelle immo…"),
                             QStringLiteral("Enregistrer une nouvelle immobilisation (20x/21x) et calculer "
                                            "automatiquement son plan d'amortissement"));
    FbtTableau = ImmoBouton(
        this, "btTableau", QStringLiteral("Plan d'amortissement"),
        QStringLiteral("Afficher le tableau d'amortissement détaillé de l'immobilisation sélectionnée"));
    FbtDotations = ImmoBouton(
        this, "btDotations", QStringLiteral("Générer dotations"),
        QStringLiteral("Générer l'OD annuelle des dotations aux amortissements (681 / 28x) pour l'exercice"));
    FbtCeder =
        ImmoBouton(this, "btCeder", QStringLiteral("Céder / rebut…"),
                   QStringLiteral("Enregistrer la cession ou la mise au rebut du bien sélectionné (dotation "
                                  "complémentaire + 462/652/752)"));
    FbtCutoff =
        ImmoBouton(this, "btCutoff", QStringLiteral("Cut-off (CCA/PCA/FNP/FAE)…"),
                   QStringLiteral("Générer une OD de régularisation d'inventaire (CCA 486, PCA 487, FNP 408 "
                                  "ou FAE 418) avec extourne auto N+1"));
    FbtVariation =
        ImmoBouton(this, "btVariation", QStringLiteral("Variation stocks…"),
                   QStringLiteral("Générer l'OD d'annulation du stock initial et de constatation du stock "
                                  "final (3x <-> 603/724)"));
    FbtReprise =
        ImmoBouton(this, "btReprise", QStringLiteral("Reprise ouverture…"),
                   QStringLiteral("Saisir une reprise guidée de balance d'ouverture équilibrée sur les "
                                  "comptes de bilan (classes 1 à 5)"));
    FbtPiece = ImmoBouton(this, "btPiece", QStringLiteral("Ouvrir la pièce"),
                          QStringLiteral("Ouvrir la pièce comptable de cession ou mise au rebut associée à "
                                         "l'immobilisation sélectionnée"));
    FbtTableau->setEnabled(false);
    FbtCeder->setEnabled(false);
    FbtPiece->setEnabled(false);
    TLayoutGroup *biens = root->AddLigne(QStringLiteral("grpImmoBoutons"));
    int n = 0;
    for (QPushButton *b : {FbtActualiser, FbtNouvelle, FbtTableau, FbtDotations, FbtCeder})
        biens->AddItem(QStringLiteral("itmImmoBouton%1").arg(++n), b)->SetShowCaption(false);
    TLayoutGroup *inventaire = root->AddLigne(QStringLiteral("grpInventaireBoutons"));
    for (QPushButton *b : {FbtCutoff, FbtVariation, FbtReprise, FbtPiece})
        inventaire->AddItem(QStringLiteral("itmImmoBouton%1").arg(++n), b)->SetShowCaption(false);
    FlbEtat = new QLabel(
        QStringLiteral(
            "Double-cliquez sur une immobilisation pour afficher son plan d'amortissement détaillé."),
        this);
    FlbEtat->setObjectName(QStringLiteral("lbEtat"));
    FlbEtat->setWordWrap(true);
    root->AddItem(QStringLiteral("itmLbEtat"), FlbEtat)->SetShowCaption(false);

    // The grid, with the Part's widths kept (no measuring pass over thousands of rows).
    TKv7PgSqlGridView *v = view();
    ComptaLots::LargeursFixes(v);
    FitemKey = ComptaLots::Colonne(v, "id", QStringLiteral("Identifiant"), 0, true);
    ComptaLots::Colonne(v, "piece_id", QStringLiteral("Pièce cession"), 0, true);
    ComptaLots::Colonne(v, "code", QStringLiteral("Code"), 115);
    ComptaLots::Colonne(v, "designation", QStringLiteral("Désignation"), 230);
    ComptaLots::Colonne(v, "compte_immo", QStringLiteral("Compte immo"), 95);
    ComptaLots::Colonne(v, "compte_amort", QStringLiteral("Compte amort."), 95);
    ComptaLots::Colonne(v, "date_mes", QStringLiteral("Mise en service"), 105);
    ComptaLots::Colonne(v, "mode_amort", QStringLiteral("Mode"), 85);
    ComptaLots::Colonne(v, "duree_ans", QStringLiteral("Durée (ans)"), 80);
    for (const auto &[champ, caption] :
         {std::pair{"valeur_brut", "Valeur brute"}, std::pair{"cumul_amort", "Amort. cumulés"},
          std::pair{"vnc", "VNC nette"}})
        ComptaLots::ColonneMontant(v, champ, QString::fromUtf8(caption), false)->SetWidth(120);
    ComptaLots::Colonne(v, "prochaine_annee", QStringLiteral("Proch. année"), 90);
    ComptaLots::ColonneMontant(v, "prochaine_dotation", QStringLiteral("Proch. dotation"), false)
        ->SetWidth(115);
    ComptaLots::Colonne(v, "statut_libelle", QStringLiteral("Statut"), 100);
    for (const char *cache : {"statut", "tot_brut", "tot_amort", "tot_vnc"})
        ComptaLots::Colonne(v, cache, QString::fromLatin1(cache), 0, true);
    v->NeedParam(
        [this](TKvPgSql &q) { q.ParamByName(QStringLiteral("statut"))->SetAsString(StatutChoisi()); });
    v->OnFocusedRecordChanged = [this, base = v->OnFocusedRecordChanged](TGridTableView *AVue, int APrec,
                                                                         int ANouv) {
        if (base)
            base(AVue, APrec, ANouv);
        SelectionModifiee();
    };

    FcbStatut->OnEditValueChanged = [this](QObject *) { FiltreImmoModifie(); };
    FedDateInventaire->OnEditValueChanged = [this](QObject *) { FiltreImmoModifie(); };
    auto action = [this](QPushButton *b, void (TFrComptaImmobilisations::*AHandler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, AHandler] { ExecuterActionCompta([&] { (this->*AHandler)(); }); });
    };
    action(FbtActualiser, &TFrComptaImmobilisations::Charger);
    action(FbtNouvelle, &TFrComptaImmobilisations::NouvelleImmobilisation);
    action(FbtTableau, &TFrComptaImmobilisations::AfficherTableau);
    action(FbtDotations, &TFrComptaImmobilisations::GenererDotations);
    action(FbtCeder, &TFrComptaImmobilisations::CederOuRebut);
    action(FbtCutoff, &TFrComptaImmobilisations::GenererCutoff);
    action(FbtVariation, &TFrComptaImmobilisations::GenererVariationStocks);
    action(FbtReprise, &TFrComptaImmobilisations::RepriseBalanceOuverture);
    action(FbtPiece, &TFrComptaImmobilisations::OuvrirPiece);
}

QString TFrComptaImmobilisations::GetTitleNode() {
    return QStringLiteral("Immobilisations et inventaire");
}

// ---------------------------------------------------------------------------------------------
// Pure rules

TImmoBoutons TFrComptaImmobilisations::EtatBoutons(const TImmoContexte &c) {
    TImmoBoutons b;
    b.Nouvelle = c.PeutGenerer;
    b.Tableau = c.Focus;
    b.Dotations = c.PeutGenerer && !c.Clos;
    b.Ceder = b.Dotations && c.Focus && c.Statut == QLatin1String("active");
    b.Piece = c.Focus && c.AvecPiece;
    return b;
}

QString TFrComptaImmobilisations::CodeStatut(int AIndex) {
    return QString::fromLatin1(ImmoStatuts[AIndex >= 0 && AIndex < 4 ? AIndex : 0].Code);
}

TDateTime TFrComptaImmobilisations::DateDepuisFinExercice(const QString &ADateFin, TDateTime AAujourdhui) {
    const DateTime::Parts aujourdhui = DateTime::Decode(AAujourdhui);
    const TDateTime jour = DateTime::EncodeDate(aujourdhui.year, aujourdhui.month, aujourdhui.day);
    if (ADateFin.size() < 10)
        return jour;
    auto partie = [&ADateFin](int ADebut, int ALongueur, int ADefaut) {
        bool ok = false;
        const int n = ADateFin.mid(ADebut, ALongueur).toInt(&ok);
        return ok ? n : ADefaut;
    };
    DateTime::Parts p;
    p.year = partie(0, 4, aujourdhui.year);
    p.month = partie(5, 2, aujourdhui.month);
    p.day = partie(8, 2, aujourdhui.day);
    TDateTime d = 0;
    return DateTime::TryEncodeDateTime(p, d) ? d : jour;
}

QString TFrComptaImmobilisations::Montant(const TJsonValue &AObjet, const char *ACle) {
    QString t = ComptaJson::Texte(AObjet, ACle);
    if (t.isEmpty())
        t = QStringLiteral("0.00");
    return FormaterTexteMontant(t, 2);
}

QString TFrComptaImmobilisations::TexteTableau(const TJsonValue &t) {
    QString texte =
        ComptaJson::Texte(t, "code") + QStringLiteral(" — ") + ComptaJson::Texte(t, "designation") + ImmoCrLf;
    texte += QStringLiteral("Comptes : ") + ComptaJson::Texte(t, "compte_immo") + QStringLiteral(" / ") +
             ComptaJson::Texte(t, "compte_amort") + QStringLiteral(" / ") +
             ComptaJson::Texte(t, "compte_dotation") + QStringLiteral("  |  Brut : ") +
             Montant(t, "valeur_acquisition") + QStringLiteral("  |  Mode : ") +
             ComptaJson::Texte(t, "mode_amort") + QStringLiteral(" (") + ComptaJson::Texte(t, "duree_ans") +
             QStringLiteral(" ans)") + ImmoCrLf;
    texte += ImmoCrLf;
    texte += QStringLiteral(
                 "Année  |  Base        |  Taux %  |  Dotation    |  Cumul       |  VNC         |  Statut") +
             ImmoCrLf;
    if (t.is_object() && t.contains("lignes") && t.at("lignes").is_array())
        for (const TJsonValue &l : t.at("lignes")) {
            const QString statut =
                ComptaJson::Texte(l, "comptabilise") == QLatin1String("true")
                    ? QStringLiteral("Comptabilisée (") + ComptaJson::Texte(l, "piece_numero") + u')'
                    : QStringLiteral("Prévisionnelle");
            bool ok = false;
            const int annee = ComptaJson::Texte(l, "annee").toInt(&ok);
            texte += QStringLiteral("%1  |  %2  |  %3  |  %4  |  %5  |  %6  |  %7")
                         .arg(ok ? annee : 0)
                         .arg(ImmoNombre(l, "base_calcul"), 10)
                         .arg(ImmoNombre(l, "taux_applique"), 6)
                         .arg(ImmoNombre(l, "dotation"), 10)
                         .arg(ImmoNombre(l, "cumul_amort"), 10)
                         .arg(ImmoNombre(l, "vnc"), 10)
                         .arg(statut) +
                     ImmoCrLf;
        }
    return texte;
}

QString TFrComptaImmobilisations::CompteProposeCutoff(const QString &AType) {
    return AType == QLatin1String("PCA") || AType == QLatin1String("FAE") ? QStringLiteral("706")
                                                                          : QStringLiteral("616");
}

TImmoReprise TFrComptaImmobilisations::LignesReprise(const QString &ATexte) {
    TImmoReprise r;
    for (const QString &partie : ATexte.split(u'|')) {
        const QString ligne = partie.trimmed();
        if (ligne.isEmpty())
            continue;
        const QStringList champs = ligne.split(u';');
        if (champs.size() < 3) {
            r.Avertissement =
                QStringLiteral("Format attendu pour chaque ligne : compte;debit;credit;libelle");
            r.Lignes = TJsonValue::array();
            return r;
        }
        const QString compte = champs.at(0).trimmed();
        const QString libelle =
            champs.size() >= 4 ? champs.at(3).trimmed() : QStringLiteral("Reprise ouverture ") + compte;
        TJsonValue objet = TJsonValue::object();
        objet["compte"] = compte.toStdString();
        objet["auxiliaire"] = std::string();
        objet["debit"] = TMontant::LireSaisie(champs.at(1)).Texte().toStdString();
        objet["credit"] = TMontant::LireSaisie(champs.at(2)).Texte().toStdString();
        objet["libelle"] = libelle.toStdString();
        r.Lignes.push_back(std::move(objet));
    }
    if (r.Lignes.size() < 2)
        r.Avertissement = QStringLiteral("Indiquez au moins deux lignes de bilan équilibrées.");
    return r;
}

// ---------------------------------------------------------------------------------------------
// Opening and refresh

QString TFrComptaImmobilisations::StatutChoisi() const {
    return CodeStatut(FcbStatut->ItemIndex());
}

TDateTime TFrComptaImmobilisations::Aujourdhui() const {
    const DateTime::Parts p = DateTime::Decode(Horloge());
    return DateTime::EncodeDate(p.year, p.month, p.day);
}

TDateTime TFrComptaImmobilisations::DateInventaire() const {
    return FedDateInventaire->IsNull() ? Aujourdhui() : FedDateInventaire->Date();
}

QString TFrComptaImmobilisations::TexteDateInventaire() const {
    return ComptaJson::TexteDate(DateInventaire());
}

void TFrComptaImmobilisations::Initialiser(const TGUID &APeriode, const QString &AVue) {
    // The rights come first: a group that may not consult is told so, whatever the exercise.
    ComptaSession::LireDroits(false);
    TFrComptaListeBase::Initialiser(APeriode, AVue);
}

void TFrComptaImmobilisations::InitialiserListe() {
    FedDateInventaire->SetDate(DateDepuisFinExercice(Periode().DateFin, Horloge()));
    LireExercice();
    if (FcbStatut->ItemIndex() < 0)
        FcbStatut->SetItemIndex(0);
}

void TFrComptaImmobilisations::LireExercice() {
    auto q = TKvPgSql::CreateRead(ImmoSqlExercice, true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
    q->Execute();
    if (q->Eof())
        return;
    FExerciceNom = q->AsString(0);
    FClos = q->AsBoolean(1);
}

void TFrComptaImmobilisations::FiltreImmoModifie() {
    if (!Initialise() || MiseAJourFiltres())
        return;
    Actualiser(TGUID::Empty());
}

void TFrComptaImmobilisations::Charger() {
    Actualiser(TGUID::Empty());
}

void TFrComptaImmobilisations::Actualiser(const TGUID &) {
    if (!Initialise())
        return;
    FlbTitre->setText(QStringLiteral("Registre des immobilisations (20x/21x) et travaux d'inventaire — ") +
                      FExerciceNom);
    try {
        ChargerRegistre();
    } catch (const Exception &e) {
        view()->CloseSql();
        ErrorSink::Journaliser(e, QStringLiteral("TFrComptaImmobilisations.Actualiser"));
        const QString message = MessageUtilisateur(e);
        FlbEtat->setText(message);
        Prompts::ShowError(message);
    }
    MettreAJourBoutons();
}

void TFrComptaImmobilisations::ChargerRegistre() {
    TKv7PgSqlGridView *v = view();
    auto etat = std::make_shared<TcxTableGridViewStateStorage>();
    etat->SetItemKey(FitemKey);
    const bool avaitLignes = v->DataController()->RecordCount() > 0;
    v->BeginBestFitUpdate();
    try {
        if (avaitLignes)
            etat->SaveState(v, true);
        const TDataChgGuard garde(CompteurDataChg());
        v->CloseSql();
        v->SetSQL(ImmoSqlRegistre().split(u'\n'));
        v->FillGrid(true);
    } catch (...) {
        v->EndBestFitUpdate();
        throw;
    }
    v->EndBestFitUpdate();
    if (FPremierRemplissage) {
        FPremierRemplissage = false;
        JournaliserEchec(QStringLiteral("Immobilisations : état de la grille"),
                         [&] { etat->LoadStateFromXmlDoc(v, FitemKey, FxmlDocViewState()); });
    }
    v->ApresRemplissage([this, v, etat, avaitLignes] {
        if (avaitLignes)
            JournaliserEchec(QStringLiteral("Immobilisations : état de la grille"),
                             [&] { etat->LoadState(v, true); });
        AfficherSynthese();
        MettreAJourBoutons();
    });
}

void TFrComptaImmobilisations::AfficherSynthese() {
    // The totals come with every row of the register (and the count is the rows'): asking the
    // function once more would double what the user waits for.
    TKv7PgSqlGridView *v = view();
    const int nombre = v->DataController()->RecordCount();
    auto total = [&](const char *AChamp) {
        const QString t = nombre > 0 ? ComptaLots::Champ(v, 0, QLatin1String(AChamp)) : QString();
        return FormaterTexteMontant(t.isEmpty() ? QStringLiteral("0.00") : t, 2);
    };
    FlbSynthese->setText(QStringLiteral("Parc immobilisé actif — Valeur brute : ") + total("tot_brut") +
                         QStringLiteral("  |  Amortissements cumulés : ") + total("tot_amort") +
                         QStringLiteral("  |  VNC nette : ") + total("tot_vnc") +
                         QStringLiteral("  |  Biens affichés : ") + QString::number(nombre));
    QString etat = QStringLiteral("Exercice ") + FExerciceNom + QStringLiteral(" — Date d'inventaire : ") +
                   DateTime::ToQDate(DateInventaire()).toString(QStringLiteral("dd/MM/yyyy")) + u'.';
    if (FClos)
        etat += QStringLiteral(" Exercice clos en comptabilité : générations d'OD verrouillées.");
    if (!PeutGenerer())
        etat += QStringLiteral(" Droit Générer requis pour créer des biens ou générer des OD d'inventaire.");
    FlbEtat->setText(etat);
}

// ---------------------------------------------------------------------------------------------
// Buttons

TImmoContexte TFrComptaImmobilisations::Contexte() const {
    TImmoContexte c;
    c.PeutGenerer = PeutGenerer();
    c.Clos = FClos;
    const int r = ComptaLots::LigneFocus(view());
    if (r >= 0) {
        c.Focus = true;
        c.Statut = ComptaLots::Champ(view(), r, QStringLiteral("statut"));
        c.AvecPiece = !ComptaLots::ChampGuid(view(), r, QStringLiteral("piece_id")).IsEmpty();
    }
    return c;
}

void TFrComptaImmobilisations::MettreAJourBoutons() {
    const TImmoBoutons b = EtatBoutons(Contexte());
    FbtNouvelle->setEnabled(b.Nouvelle);
    FbtTableau->setEnabled(b.Tableau);
    for (QPushButton *g : {FbtDotations, FbtCutoff, FbtVariation, FbtReprise})
        g->setEnabled(b.Dotations);
    FbtCeder->setEnabled(b.Ceder);
    FbtPiece->setEnabled(b.Piece);
}

void TFrComptaImmobilisations::SelectionModifiee() {
    if (flgDataChg())
        return;
    MettreAJourBoutons();
}

void TFrComptaImmobilisations::VerifierBouton(QPushButton *ABouton) {
    MettreAJourBoutons();
    if (ABouton->isEnabled())
        return;
    if (!PeutGenerer())
        throw Exception(QStringLiteral("Génération comptable non autorisée pour ce groupe."));
    if (FClos)
        throw Exception(QStringLiteral("Exercice clos en comptabilité : générations d'OD verrouillées."));
    throw Exception(QStringLiteral("Seule une immobilisation en service peut être cédée ou mise au rebut."));
}

TGUID TFrComptaImmobilisations::ImmoFocus() const {
    const int r = ComptaLots::LigneFocus(view());
    return r < 0 ? TGUID::Empty() : ComptaLots::ChampGuid(view(), r, QStringLiteral("id"));
}

bool TFrComptaImmobilisations::Demander(const QString &ATitre, const QString &AInvite, QString &ATexte) {
    return Prompts::InputText(ATitre, AInvite, ATexte);
}

void TFrComptaImmobilisations::ProposerOuverture(const QString &AQuestion, const TGUID &APiece) {
    if (Prompts::Ask(TPromptKind::Information, AQuestion, pbYesNo) == TPromptResult::Yes)
        OuvreurPiece(FormParent(), APiece, InfoParams()->CodePeriode());
}

// ---------------------------------------------------------------------------------------------
// The asset operations

void TFrComptaImmobilisations::NouvelleImmobilisation() {
    VerifierBouton(FbtNouvelle);
    const QString titre = QStringLiteral("Nouvelle immobilisation (%1/7)");
    QString code =
        QStringLiteral("IMMO-") + DateTime::ToQDateTime(Horloge()).toString(QStringLiteral("yyyyMMdd-HHmm"));
    QString designation, compte = QStringLiteral("215"), date = TexteDateInventaire();
    QString valeur = QStringLiteral("100000"), duree = QStringLiteral("5"), mode = QStringLiteral("lineaire");
    if (!Demander(titre.arg(1), QStringLiteral("Code unique du bien :"), code) ||
        !Demander(titre.arg(2), QStringLiteral("Désignation du bien :"), designation) ||
        !Demander(titre.arg(3),
                  QStringLiteral("Compte d'immobilisation SCF (20x / 21x, ex. 215, 218, 204) :"), compte) ||
        !Demander(titre.arg(4), QStringLiteral("Date de mise en service (AAAA-MM-JJ) :"), date) ||
        !Demander(titre.arg(5), QStringLiteral("Valeur d'acquisition HT (DA) :"), valeur) ||
        !Demander(titre.arg(6), QStringLiteral("Durée d'amortissement (en années, ex. 5) :"), duree) ||
        !Demander(titre.arg(7), QStringLiteral("Mode d'amortissement (lineaire ou degressif) :"), mode))
        return;
    const TMontant montant = TMontant::LireSaisie(valeur);
    bool ok = false;
    int annees = duree.trimmed().toInt(&ok);
    if (!ok)
        annees = 0;
    if (code.trimmed().isEmpty() || designation.trimmed().isEmpty() || montant <= TMontant() || annees <= 0) {
        Prompts::ShowWarning(
            QStringLiteral("Renseignez un code, une désignation, une valeur > 0 et une durée > 0."));
        return;
    }
    auto q = TKvPgSql::CreateWrite(ImmoSqlEnregistrer, true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(TGUID::Empty());
    q->ParamByName(QStringLiteral("code"))->SetAsString(code.trimmed());
    q->ParamByName(QStringLiteral("designation"))->SetAsString(designation.trimmed());
    q->ParamByName(QStringLiteral("compte_immo"))->SetAsString(compte.trimmed());
    q->ParamByName(QStringLiteral("compte_amort"))->SetAsString(QString());
    q->ParamByName(QStringLiteral("compte_dotation"))->SetAsString(QStringLiteral("681"));
    q->ParamByName(QStringLiteral("date_acquisition"))->SetAsString(date.trimmed());
    q->ParamByName(QStringLiteral("date_mise_en_service"))->SetAsString(date.trimmed());
    q->ParamByName(QStringLiteral("valeur_acquisition"))->SetAsString(ImmoMontantEnvoye(montant));
    q->ParamByName(QStringLiteral("valeur_residuelle"))->SetAsString(QStringLiteral("0.00"));
    q->ParamByName(QStringLiteral("duree_ans"))->SetAsInteger(annees);
    q->ParamByName(QStringLiteral("mode_amort"))->SetAsString(mode.trimmed().toLower());
    q->ParamByName(QStringLiteral("coeff_degressif"))->SetAsString(QString());
    q->ParamByName(QStringLiteral("notes"))->SetAsString(QString());
    q->Execute();
    q.reset();
    Actualiser(TGUID::Empty());
}

void TFrComptaImmobilisations::AfficherTableau() {
    const TGUID immo = ImmoFocus();
    if (immo.IsEmpty())
        return;
    auto q = TKvPgSql::CreateRead(ImmoSqlTableau, true);
    q->ParamByName(QStringLiteral("immo"))->SetAsGuid(immo);
    q->Execute();
    TJsonValue tableau;
    if (!q->Eof() && ComptaJson::EssayerObjet(q->AsString(0), tableau))
        Prompts::ShowInformation(TexteTableau(tableau));
}

bool TFrComptaImmobilisations::OuvrirEnregistrement(int) {
    ExecuterActionCompta([this] { AfficherTableau(); });
    return true;
}

void TFrComptaImmobilisations::GenererDotations() {
    VerifierBouton(FbtDotations);
    const TDateTime date = DateInventaire();
    const QDate jour = DateTime::ToQDate(date);
    if (Prompts::Confirm(
            QStringLiteral("Générer en brouillon l'OD de dotations aux amortissements (681 / 28x) "
                           "pour l'année ") +
            QString::number(jour.year()) + QStringLiteral(" au ") +
            jour.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" ?")) != TPromptResult::Yes)
        return;
    auto q = TKvPgSql::CreateWrite(ImmoSqlDotations, true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
    q->ParamByName(QStringLiteral("date"))->SetAsString(ComptaJson::TexteDate(date));
    q->ParamByName(QStringLiteral("journal"))->SetAsGuid(ImmoAucun);
    TJsonValue r;
    const bool objet = ImmoAppel(*q, r);
    q.reset();
    const TGUID piece = objet ? ComptaJson::Guid(r, "piece_id") : TGUID::Empty();
    Actualiser(TGUID::Empty());
    if (piece.IsEmpty())
        return;
    ProposerOuverture(QStringLiteral("OD de dotations générée (") + ComptaJson::Texte(r, "numero") +
                          QStringLiteral(") : ") + ComptaJson::Texte(r, "nb_immo") +
                          QStringLiteral(" bien(s), total ") + Montant(r, "total_dotation") +
                          QStringLiteral(".") + ImmoCrLf +
                          QStringLiteral("Voulez-vous ouvrir la pièce pour la vérifier et la valider ?"),
                      piece);
}

void TFrComptaImmobilisations::CederOuRebut() {
    const TGUID immo = ImmoFocus();
    if (immo.IsEmpty())
        return;
    VerifierBouton(FbtCeder);
    const QString devise = FormatSettings().CurrencyString;
    QString prixTexte = QStringLiteral("0");
    if (!Demander(QStringLiteral("Cession ou mise au rebut (1/2)"),
                  QStringLiteral("Prix de cession HT en ") + devise +
                      QStringLiteral(" (laissez 0 pour une mise au rebut) :"),
                  prixTexte))
        return;
    // A price that does not read, or below zero, is never taken for a scrapping: the exit is final.
    TMontant prix;
    if (!TMontant::TryLireSaisie(prixTexte, prix) || prix < TMontant()) {
        Prompts::ShowWarning(
            QStringLiteral("Prix de cession « ") + prixTexte.trimmed() +
            QStringLiteral(" » illisible ou négatif : saisissez un montant positif, ou 0 pour "
                           "une mise au rebut."));
        return;
    }
    const bool rebut = prix.EstNul();
    QString compte = QStringLiteral("462");
    if (rebut) {
        const int r = ComptaLots::LigneFocus(view());
        if (Prompts::Confirm(QStringLiteral("Aucun prix de cession : enregistrer la mise au rebut de ") +
                             ComptaLots::Champ(view(), r, QStringLiteral("code")) + QStringLiteral(" (") +
                             ComptaLots::Champ(view(), r, QStringLiteral("designation")) +
                             QStringLiteral(") ? La sortie du registre est définitive.")) !=
            TPromptResult::Yes)
            return;
    } else if (!Demander(QStringLiteral("Cession d'immobilisation (2/2)"),
                         QStringLiteral("Compte de créance / encaissement (ex. 462 ou 512) :"), compte))
        return;
    auto q = TKvPgSql::CreateWrite(ImmoSqlCeder, true);
    q->ParamByName(QStringLiteral("immo"))->SetAsGuid(immo);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
    q->ParamByName(QStringLiteral("date_cession"))->SetAsString(TexteDateInventaire());
    q->ParamByName(QStringLiteral("prix_cession"))->SetAsString(ImmoMontantEnvoye(prix));
    q->ParamByName(QStringLiteral("compte_creance"))->SetAsString(compte.trimmed());
    q->ParamByName(QStringLiteral("journal"))->SetAsGuid(ImmoAucun);
    q->ParamByName(QStringLiteral("rebut"))->SetAsBoolean(rebut);
    TJsonValue r;
    const bool objet = ImmoAppel(*q, r);
    q.reset();
    const TGUID piece = objet ? ComptaJson::Guid(r, "piece_id") : TGUID::Empty();
    if (!piece.IsEmpty())
        ProposerOuverture(
            QStringLiteral("Sortie d'immobilisation enregistrée (") + ComptaJson::Texte(r, "numero") +
                QStringLiteral(").") + ImmoCrLf + QStringLiteral("Dotation complémentaire : ") +
                Montant(r, "dotation_complementaire") + QStringLiteral(" | VNC : ") + Montant(r, "vnc") +
                QStringLiteral(" | Plus/moins-value : ") + Montant(r, "plus_moins_value") +
                QStringLiteral(".") + ImmoCrLf + QStringLiteral("Voulez-vous ouvrir la pièce générée ?"),
            piece);
    Actualiser(TGUID::Empty());
}

void TFrComptaImmobilisations::OuvrirPiece() {
    const int r = ComptaLots::LigneFocus(view());
    const TGUID piece = r < 0 ? TGUID::Empty() : ComptaLots::ChampGuid(view(), r, QStringLiteral("piece_id"));
    if (piece.IsEmpty()) {
        Prompts::ShowInformation(QStringLiteral("Aucune pièce de cession liée à cette immobilisation."));
        return;
    }
    OuvreurPiece(FormParent(), piece, InfoParams()->CodePeriode());
}

// ---------------------------------------------------------------------------------------------
// The inventory works

void TFrComptaImmobilisations::GenererCutoff() {
    VerifierBouton(FbtCutoff);
    QString type = QStringLiteral("CCA");
    if (!Demander(QStringLiteral("Régularisation d'inventaire — Cut-off (1/5)"),
                  QStringLiteral("Type : CCA (486), PCA (487), FNP (408) ou FAE (418) :"), type))
        return;
    type = type.trimmed().toUpper();
    const QString titre = QStringLiteral("Régularisation ") + type + QStringLiteral(" (%1/5)");
    QString compte = CompteProposeCutoff(type);
    QString montantTexte = QStringLiteral("0");
    QString libelle = QStringLiteral("Régularisation ") + type + QStringLiteral(" fin d'exercice");
    QString extourne = ComptaJson::TexteDate(DateInventaire() + 1);
    if (!Demander(titre.arg(2), QStringLiteral("Compte de charge (6xx) ou de produit (7xx) concerné :"),
                  compte) ||
        !Demander(titre.arg(3), QStringLiteral("Montant HT à régulariser (DA) :"), montantTexte) ||
        !Demander(titre.arg(4), QStringLiteral("Libellé de l'opération :"), libelle) ||
        !Demander(titre.arg(5),
                  QStringLiteral("Date d'extourne automatique en N+1 (AAAA-MM-JJ, vide = pas d'extourne) :"),
                  extourne))
        return;
    const TMontant montant = TMontant::LireSaisie(montantTexte);
    if (montant <= TMontant()) {
        Prompts::ShowWarning(QStringLiteral("Le montant doit être strictement positif."));
        return;
    }
    auto q = TKvPgSql::CreateWrite(ImmoSqlCutoff, true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
    q->ParamByName(QStringLiteral("type_cutoff"))->SetAsString(type);
    q->ParamByName(QStringLiteral("date_cloture"))->SetAsString(TexteDateInventaire());
    q->ParamByName(QStringLiteral("compte"))->SetAsString(compte.trimmed());
    q->ParamByName(QStringLiteral("montant"))->SetAsString(ImmoMontantEnvoye(montant));
    q->ParamByName(QStringLiteral("libelle"))->SetAsString(libelle.trimmed());
    q->ParamByName(QStringLiteral("journal"))->SetAsGuid(ImmoAucun);
    q->ParamByName(QStringLiteral("periode_suivante"))->SetAsGuid(ImmoAucun);
    q->ParamByName(QStringLiteral("date_extourne"))->SetAsString(extourne.trimmed());
    TJsonValue r;
    const bool objet = ImmoAppel(*q, r);
    q.reset();
    const TGUID piece = objet ? ComptaJson::Guid(r, "piece_cloture_id") : TGUID::Empty();
    if (piece.IsEmpty())
        return;
    QString texte = QStringLiteral("OD ") + type + QStringLiteral(" (") +
                    ComptaJson::Texte(r, "compte_regularisation") + QStringLiteral(" <-> ") +
                    ComptaJson::Texte(r, "compte_contrepartie") + QStringLiteral(") créée en brouillon : ") +
                    ComptaJson::Texte(r, "piece_cloture_numero") + QStringLiteral(" (") +
                    Montant(r, "montant") + QStringLiteral(").");
    const QString numeroExtourne = ComptaJson::Texte(r, "piece_extourne_numero");
    if (!numeroExtourne.isEmpty())
        texte += ImmoCrLf + QStringLiteral("Extourne automatique créée en N+1 : ") + numeroExtourne + u'.';
    ProposerOuverture(texte + ImmoCrLf + QStringLiteral("Ouvrir la pièce de clôture ?"), piece);
}

void TFrComptaImmobilisations::GenererVariationStocks() {
    VerifierBouton(FbtVariation);
    QString compte = QStringLiteral("30");
    QString stockTexte = QStringLiteral("0");
    if (!Demander(QStringLiteral("Variation des stocks (1/3)"),
                  QStringLiteral("Compte de stock SCF (classe 3, ex. 30, 31, 32, 355) :"), compte) ||
        !Demander(QStringLiteral("Variation des stocks (2/3)"),
                  QStringLiteral("Valeur du stock final inventorié (") + FormatSettings().CurrencyString +
                      QStringLiteral(") :"),
                  stockTexte))
        return;
    QString libelle = QStringLiteral("Variation des stocks inventaire — compte ") + compte.trimmed();
    if (!Demander(QStringLiteral("Variation des stocks (3/3)"), QStringLiteral("Libellé de l'OD :"), libelle))
        return;
    const TMontant stock = TMontant::LireSaisie(stockTexte);
    auto q = TKvPgSql::CreateWrite(ImmoSqlVariation, true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
    q->ParamByName(QStringLiteral("date"))->SetAsString(TexteDateInventaire());
    q->ParamByName(QStringLiteral("compte_stock"))->SetAsString(compte.trimmed());
    q->ParamByName(QStringLiteral("compte_variation"))->SetAsString(QString());
    q->ParamByName(QStringLiteral("stock_final"))->SetAsString(ImmoMontantEnvoye(stock));
    q->ParamByName(QStringLiteral("libelle"))->SetAsString(libelle.trimmed());
    q->ParamByName(QStringLiteral("journal"))->SetAsGuid(ImmoAucun);
    TJsonValue r;
    const bool objet = ImmoAppel(*q, r);
    q.reset();
    const TGUID piece = objet ? ComptaJson::Guid(r, "piece_id") : TGUID::Empty();
    if (piece.IsEmpty())
        return;
    ProposerOuverture(QStringLiteral("OD de variation de stocks créée (") + ComptaJson::Texte(r, "numero") +
                          QStringLiteral(" — compte variation ") + ComptaJson::Texte(r, "compte_variation") +
                          QStringLiteral(").") + ImmoCrLf + QStringLiteral("Stock initial : ") +
                          Montant(r, "stock_initial") + QStringLiteral(" | Stock final : ") +
                          Montant(r, "stock_final") + QStringLiteral(" | Variation nette : ") +
                          Montant(r, "variation_nette") + QStringLiteral(".") + ImmoCrLf +
                          QStringLiteral("Ouvrir la pièce générée ?"),
                      piece);
}

void TFrComptaImmobilisations::RepriseBalanceOuverture() {
    VerifierBouton(FbtReprise);
    QString texte = QStringLiteral("512;100000;0;Solde banque | 101;0;100000;Capital social");
    if (!Demander(
            QStringLiteral("Reprise guidée de balance d'ouverture (classes 1 à 5)"),
            QStringLiteral("Lignes séparées par \"|\" au format compte;debit;credit;libelle (équilibré) :"),
            texte))
        return;
    const TImmoReprise reprise = LignesReprise(texte);
    if (!reprise.Avertissement.isEmpty()) {
        Prompts::ShowWarning(reprise.Avertissement);
        return;
    }
    auto q = TKvPgSql::CreateWrite(ImmoSqlReprise, true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(InfoParams()->CodePeriode());
    q->ParamByName(QStringLiteral("date"))->SetAsString(QString());
    q->ParamByName(QStringLiteral("journal"))->SetAsGuid(ImmoAucun);
    q->ParamByName(QStringLiteral("lignes"))->SetAsString(QString::fromStdString(reprise.Lignes.dump()));
    TJsonValue r;
    const bool objet = ImmoAppel(*q, r);
    q.reset();
    const TGUID piece = objet ? ComptaJson::Guid(r, "piece_id") : TGUID::Empty();
    if (piece.IsEmpty())
        return;
    ProposerOuverture(QStringLiteral("Pièce de reprise d'ouverture créée (") +
                          ComptaJson::Texte(r, "numero") + QStringLiteral(") : ") +
                          ComptaJson::Texte(r, "nb_lignes") + QStringLiteral(" lignes, total ") +
                          Montant(r, "total_debit") + QStringLiteral(".") + ImmoCrLf +
                          QStringLiteral("Ouvrir la pièce pour la vérifier et la valider ?"),
                      piece);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaImmobilisations::TFoComptaImmobilisations(QWidget *AOwner) : TFoComptaBase(AOwner) {
    setWindowTitle(QStringLiteral("Comptabilité — immobilisations et inventaire"));
    resize(1180, 700);
}

TFrBaseFicheClass TFoComptaImmobilisations::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrComptaImmobilisations>();
}

TFrComptaImmobilisations *TFoComptaImmobilisations::Immobilisations() const {
    return static_cast<TFrComptaImmobilisations *>(Cadre());
}

void TFoComptaImmobilisations::Executer(QWidget *, const TGUID &APeriode) {
    OuvrirFenetreCompta<TFoComptaImmobilisations>(APeriode);
}

namespace {
const TInscription gInscriptionImmobilisations([] {
    InscrireFenetre("{E6B91D34-8C22-4F7A-9E51-2D8C4A7F3B19}", FormeClasseOf<TFoComptaImmobilisations>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});
} // namespace
