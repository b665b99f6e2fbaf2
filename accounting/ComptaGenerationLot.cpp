#include "accounting/ComptaGenerationLot.h"

#include "accounting/ComptaJson.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/WaitCursor.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

const QString GenLotSqlModeles =
    QStringLiteral("SELECT id,libelle FROM comptapiecesmodel WHERE actif ORDER BY libelle,id");
const QString GenLotSqlDocuments =
    QStringLiteral("SELECT id,numero,date_document,tiers,ttc,piece_numero,COALESCE(piece_statut,'Sans "
                   "pièce') AS piece_statut\n"
                   "FROM public.compta_documents_generation(:modele,:periode,:recherche,:sans_piece)");
const QString GenLotSqlGenerer = QStringLiteral(
    "SELECT r::text FROM public.compta_generer_brouillons(:modele,:periode,CAST(CAST(:documents AS text) AS "
    "uuid[])) r");
const QString GenLotResultatInitial = QStringLiteral("Le compte rendu de la génération sera affiché ici.");

} // namespace

TFrComptaGenerationLot::TFrComptaGenerationLot(QWidget *AOwner) : TFrComptaListeBase(AOwner) {
    FSansPeriode = true;
    Construire();
}

TFrComptaGenerationLot::~TFrComptaGenerationLot() = default;

void TFrComptaGenerationLot::Construire() {
    TLayoutGroup *root = GrpRoot();
    ComptaLots::MasquerFiltresBase(root);
    int grille = ComptaLots::IndexGrille(root);

    TLayoutGroup *filtres =
        root->AddGroup(QStringLiteral("grpModele"), QStringLiteral("Documents"), grille++);
    filtres->SetDirection(ldHorizontal);
    FChoixModele = new TKvComboBox(this);
    FChoixModele->setObjectName(QStringLiteral("cbModele"));
    FChoixModele->setMinimumWidth(280);
    FChoixModele->setMaxVisibleItems(20);
    filtres->AddItem(QStringLiteral("itmModele"), FChoixModele, QStringLiteral("Modèle comptable"));
    FChoixFiltre = new TKvComboBox(this);
    FChoixFiltre->setObjectName(QStringLiteral("cbFiltre"));
    FChoixFiltre->AddItem(QStringLiteral("Documents sans pièce"));
    FChoixFiltre->AddItem(QStringLiteral("Tous les documents du modèle"));
    FChoixFiltre->SetItemIndex(0);
    filtres->AddItem(QStringLiteral("itmFiltre"), FChoixFiltre, QStringLiteral("Afficher"));
    FRecherche = new TKvTextEdit(this);
    FRecherche->setObjectName(QStringLiteral("edRecherche"));
    FRecherche->SetTextHint(QStringLiteral("Numéro du document ou nom du tiers, puis Entrée"));
    FRecherche->setMinimumWidth(220);
    filtres->AddItem(QStringLiteral("itmRecherche"), FRecherche, QStringLiteral("Recherche"))
        ->SetAlignHorz(ahClient);

    FTitre = new QLabel(this);
    FTitre->setObjectName(QStringLiteral("lbTitre"));
    FTitre->setWordWrap(true);
    root->AddItem(QStringLiteral("itmTitre"), FTitre, {}, grille++)->SetShowCaption(false);

    ++grille;
    FEtat = new QLabel(QStringLiteral("Recherche des documents…"), this);
    FEtat->setObjectName(QStringLiteral("lbEtat"));
    FEtat->setWordWrap(true);
    root->AddItem(QStringLiteral("itmEtat"), FEtat, {}, grille++)->SetShowCaption(false);
    FBtGenerer = ComptaLots::Bouton(
        this, "btGenerer", QStringLiteral("Générer les brouillons sélectionnés"),
        QStringLiteral("Générer les brouillons comptables pour tous les documents cochés"));
    root->AddItem(QStringLiteral("itmGenerer"), FBtGenerer, {}, grille++)->SetShowCaption(false);
    FResultat = new TKvMemo(this);
    FResultat->setObjectName(QStringLiteral("FResultat"));
    FResultat->setReadOnly(true);
    FResultat->setMinimumHeight(90);
    FResultat->setMaximumHeight(140);
    FResultat->setPlainText(GenLotResultatInitial);
    root->AddItem(QStringLiteral("itmResultat"), FResultat, {}, grille++)->SetShowCaption(false);

    TKv7PgSqlGridView *v = view();
    ComptaLots::LargeursFixes(v);
    FitemKey = ComptaLots::Colonne(v, "id", QStringLiteral("Identifiant"), 0, true);
    ComptaLots::Colonne(v, "numero", QStringLiteral("Document"), 110);
    ComptaLots::Colonne(v, "date_document", QStringLiteral("Date"), 95);
    ComptaLots::Colonne(v, "tiers", QStringLiteral("Tiers"), 220);
    ComptaLots::ColonneMontant(v, "ttc", QStringLiteral("TTC"));
    ComptaLots::Colonne(v, "piece_numero", QStringLiteral("Pièce"), 110);
    ComptaLots::Colonne(v, "piece_statut", QStringLiteral("État comptable"), 115);
    v->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("modele"))->SetAsGuid(FModele);
        q.ParamByName(QStringLiteral("periode"))->SetAsGuid(PeriodeFenetre());
        q.ParamByName(QStringLiteral("recherche"))->SetAsString(FRecherche->text().trimmed());
        q.ParamByName(QStringLiteral("sans_piece"))->SetAsBoolean(FChoixFiltre->ItemIndex() == 0);
    });
    v->OnCellDblClick = [this](TGridTableView *, int record, TGridColumn *) { GrilleCellDblClick(record); };

    connect(FBtGenerer, &QPushButton::clicked, this, [this] { ExecuterActionCompta([this] { Generer(); }); });
    FChoixModele->OnEditValueChanged = [this](QObject *) {
        ExecuterActionCompta([this] { ModeleChange(); });
    };
    FChoixFiltre->OnEditValueChanged = [this](QObject *) {
        if (!MiseAJourFiltres())
            ExecuterActionCompta([this] { ChargerDocuments(); });
    };
    connect(FRecherche, &QLineEdit::returnPressed, this,
            [this] { ExecuterActionCompta([this] { ChargerDocuments(); }); });
}

QString TFrComptaGenerationLot::GetTitleNode() {
    return QStringLiteral("Génération des brouillons par lot");
}

TGUID TFrComptaGenerationLot::PeriodeFenetre() const {
    return InfoParams()->CodePeriode();
}

// ---------------------------------------------------------------------------------------------
// Initialisation and filters

void TFrComptaGenerationLot::Initialiser(const TGUID &APeriode, const QString &) {
    Initialiser(TGUID::Empty(), APeriode, QString());
}

void TFrComptaGenerationLot::Initialiser(TGUID AModele, TGUID APeriode, QString ALibelleModele) {
    if (APeriode != InfoParams()->CodePeriode())
        InfoParams()->SetCodePeriode(APeriode);
    FModeleDonne = AModele;
    FLibelleDonne = ALibelleModele;
    // The rights (without 'consulter' the frame refuses), the models, then the documents.
    TFrComptaListeBase::Initialiser(APeriode, {});
}

void TFrComptaGenerationLot::InitialiserListe() {
    FTitre->setText(QStringLiteral(
        "Choisissez le modèle, cochez les documents, puis Générer les brouillons sélectionnés. La date "
        "comptable "
        "reprend la date de chaque document ; chaque brouillon se valide ensuite (Valider les pièces)."));
    ChargerModeles(FModeleDonne, FLibelleDonne);
    FChoixModele->setEnabled(FModeleDonne.IsEmpty());
}

void TFrComptaGenerationLot::AppliquerDroitsActions() {
    FBtGenerer->setEnabled(PeutGenerer());
}

void TFrComptaGenerationLot::ChargerModeles(const TGUID &AModele, const QString &ALibelle) {
    FMajModele = true;
    try {
        FChoixModele->ClearItems();
        FModeles.clear();
        auto q = TKvPgSql::CreateRead(GenLotSqlModeles, true);
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            FModeles << q->AsUuid(0);
            FChoixModele->AddItem(q->AsString(1));
        }
        // A model the caller fixed is offered even when it is not active.
        if (!AModele.IsEmpty() && !FModeles.contains(AModele)) {
            FModeles << AModele;
            FChoixModele->AddItem(ALibelle);
        }
        const TGUID voulu = AModele.IsEmpty() ? FModele : AModele;
        int i = voulu.IsEmpty() ? -1 : int(FModeles.indexOf(voulu));
        if (i < 0 && FModeles.size() == 1)
            i = 0;
        FChoixModele->SetItemIndex(i);
    } catch (...) {
        FMajModele = false;
        throw;
    }
    FMajModele = false;
    const int i = FChoixModele->ItemIndex();
    FModele = i >= 0 && i < FModeles.size() ? FModeles.at(i) : TGUID::Empty();
    FLibelleModele = i >= 0 ? FChoixModele->ItemText(i) : QString();
}

void TFrComptaGenerationLot::AppliquerLectureSeule(bool Value) {
    TFrComptaListeBase::AppliquerLectureSeule(Value);
    FRecherche->SetReadOnly(false);
}

void TFrComptaGenerationLot::StockerFiltres(bool ARestore) {
    TFrComptaListeBase::StockerFiltres(ARestore);
    if (!ARestore)
        FiltreListeGuid(QStringLiteral("modele_generation"), FModele, false);
    else if (FModele.IsEmpty())
        FModele = FiltreListeGuid(QStringLiteral("modele_generation"), TGUID::Empty(), true);
}

void TFrComptaGenerationLot::ModeleChange() {
    if (FMajModele || !Initialise())
        return;
    const int i = FChoixModele->ItemIndex();
    FModele = i >= 0 && i < FModeles.size() ? FModeles.at(i) : TGUID::Empty();
    FLibelleModele = i >= 0 ? FChoixModele->ItemText(i) : QString();
    FResultat->setPlainText(GenLotResultatInitial);
    ChargerDocuments();
}

// ---------------------------------------------------------------------------------------------
// Loading

void TFrComptaGenerationLot::Actualiser(const TGUID &) {
    ChargerDocuments();
}

void TFrComptaGenerationLot::ChargerDocuments() {
    if (!Initialise())
        return;
    if (FModele.IsEmpty()) {
        view()->SetSQL({});
        view()->CloseSql();
        AfficherStatut(FModeles.isEmpty()
                           ? QStringLiteral("Aucun modèle comptable actif : activez-en un dans Paramètres > "
                                            "Comptabilité > Modèles d'écritures.")
                           : QStringLiteral("Choisissez le modèle comptable des documents à comptabiliser."));
        return;
    }
    view()->DataController()->ClearSelection();
    ChargerListe(GenLotSqlDocuments);
}

QStringList TFrComptaGenerationLot::TextesRecherche() const {
    return {FRecherche->text().trimmed()};
}

void TFrComptaGenerationLot::AfficherStatut(const QString &ATexte) {
    FEtat->setText(ATexte);
}

void TFrComptaGenerationLot::ApresChargement() {
    AfficherStatut(
        QString::number(view()->DataController()->RecordCount()) +
        QStringLiteral(" document(s) — 1000 résultats maximum. La case de l'en-tête coche tous les "
                       "documents affichés."));
}

// ---------------------------------------------------------------------------------------------
// Generation

QList<TGUID> TFrComptaGenerationLot::DocumentsCoches() {
    QList<TGUID> ids;
    for (int ligne : ComptaLots::LignesCochees(view())) {
        const TGUID id = ComptaLots::ChampGuid(view(), ligne, QStringLiteral("id"));
        if (!id.IsEmpty() && !ids.contains(id))
            ids << id;
    }
    return ids;
}

void TFrComptaGenerationLot::Generer() {
    if (!PeutGenerer())
        throw Exception(QStringLiteral("Génération comptable non autorisée pour ce groupe."));
    if (FModele.IsEmpty())
        throw Exception(QStringLiteral("Choisissez le modèle comptable."));
    const QList<TGUID> documents = DocumentsCoches();
    if (documents.isEmpty())
        throw Exception(QStringLiteral("Cochez les documents à comptabiliser."));
    if (Prompts::Confirm(
            QStringLiteral("Générer les brouillons de %1 document(s) avec le modèle « %2 » ?")
                .arg(documents.size())
                .arg(FLibelleModele) +
            u'\n' +
            QStringLiteral("Les documents déjà comptabilisés par ce modèle sont conservés tels quels ; "
                           "chaque brouillon devra ensuite être validé.")) != TPromptResult::Yes)
        return;

    int crees = 0, existants = 0, erreurs = 0;
    QStringList rapport;
    {
        TWaitCursor sablier;
        auto q = TKvPgSql::CreateWrite(GenLotSqlGenerer, true);
        q->ParamByName(QStringLiteral("modele"))->SetAsGuid(FModele);
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(PeriodeFenetre());
        q->ParamByName(QStringLiteral("documents"))->SetAsString(ComptaJson::TableauUuid(documents));
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            TJsonValue r;
            if (q->AsIsNull(0) || !ComptaJson::EssayerObjet(q->AsString(0), r))
                continue;
            const QString resultat = ComptaJson::Texte(r, "resultat");
            const QString document = ComptaJson::Texte(r, "document");
            if (resultat == QLatin1String("cree")) {
                ++crees;
                rapport << document + QStringLiteral(" : brouillon ") + ComptaJson::Texte(r, "numero") +
                               QStringLiteral(" créé.");
            } else if (resultat == QLatin1String("existant")) {
                ++existants;
                rapport << document + QStringLiteral(" : pièce ") + ComptaJson::Texte(r, "numero") +
                               QStringLiteral(" déjà existante, conservée.");
            } else {
                ++erreurs;
                rapport << document + QStringLiteral(" : ERREUR — ") + ComptaJson::Texte(r, "message");
            }
        }
    }
    if (erreurs > 0)
        rapport.prepend(
            QStringLiteral("Les documents en erreur n'ont pas de brouillon : ouvrez-les avec Générer un "
                           "brouillon pour lire leurs diagnostics."));
    const QString resume =
        QStringLiteral("%1 brouillon(s) créé(s), %2 pièce(s) déjà existante(s), %3 document(s) "
                       "en erreur.")
            .arg(crees)
            .arg(existants)
            .arg(erreurs);
    rapport.prepend(resume);
    FResultat->setPlainText(rapport.join(u'\n'));
    ChargerDocuments();
    if (erreurs > 0)
        Prompts::ShowWarning(resume);
    else
        Prompts::ShowInformation(resume);
}

void TFrComptaGenerationLot::GrilleCellDblClick(int ARecord) {
    if (ARecord < 0)
        return;
    view()->SetFocusedRecordIndex(ARecord);
    const TGUID document = ComptaLots::ChampGuid(view(), ARecord, QStringLiteral("id"));
    if (document.IsEmpty())
        return;
    ExecuterActionCompta([&] { Ouvertures.Document(window(), document); });
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaGenerationLot::TFoComptaGenerationLot(QWidget *AOwner) : TFoComptaBase(AOwner) {
    setWindowTitle(QStringLiteral("Comptabilité — génération par lot"));
    resize(1240, 760);
}

TFrBaseFicheClass TFoComptaGenerationLot::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrComptaGenerationLot>();
}

TFrComptaGenerationLot *TFoComptaGenerationLot::Generation() const {
    return static_cast<TFrComptaGenerationLot *>(Cadre());
}

void TFoComptaGenerationLot::FormShow() {
    if (IsModal())
        TenirDansEcran();
    TFoComptaBase::FormShow();
}

void TFoComptaGenerationLot::Ouvrir(const TGUID &APeriode) {
    OuvrirFenetreCompta<TFoComptaGenerationLot>(APeriode);
}

int TFoComptaGenerationLot::Executer(QWidget *AOwner, const TGUID &AModele, const TGUID &APeriode,
                                     const QString &ALibelleModele) {
    return ExecuterFenetreModaleCompta<TFoComptaGenerationLot>(AOwner, [&](TFoComptaGenerationLot &AFenetre) {
        AFenetre.Generation()->Initialiser(AModele, APeriode, ALibelleModele);
    });
}

namespace {

const TInscription gInscriptionComptaGenerationLot([] {
    InscrireFenetre("{8E3B5C21-4A7D-4F0E-9C61-2D5B7A1E3F94}", FormeClasseOf<TFoComptaGenerationLot>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});

} // namespace
