/*
 * Edits one accounting model: its header fields and an ordered list of generation rules, loaded
 * and saved as a whole. FRegles is the working copy: the list widget shows its labels, and the
 * editors on the right show the rule at FSelection. Edits stay in those editors until
 * MemoriserRegle copies them back, so it has to run before the selection moves or the rules are
 * sent. AfficherListe then SelectionnerRegle bring the screen back in line with FRegles. While
 * code fills the widgets, a counter raised by TDataChgGuard makes the change handlers return at
 * once. Saving sends the rules as one JSON array and then reloads the page from the database.
 */
#include "accounting/FicheComptaModele.h"

#include "accounting/ComptaAssistant.h"
#include "accounting/ComptaJson.h"
#include "accounting/ComptaPrevisualisation.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace {

// RemplirCombo reads the columns by position, so this query and the next must keep the id first
// and the label second.
const QString ModeleSqlCategories = QStringLiteral("SELECT id, categorie FROM catfacture ORDER BY categorie");
const QString ModeleSqlJournaux =
    QStringLiteral("SELECT id, categorie FROM comptajournaux ORDER BY categorie");
// The rules come back as one JSON array in the same row as the model, sorted by nordre and then
// id, and that order becomes the order of FRegles. jsonb_agg gives NULL when a model has no rule,
// hence the COALESCE to an empty array. A typeecriture outside 1 to 3 gives a null portee. xmin
// changes each time the row is updated, which makes it usable as a version of the row as it was
// read.
const QString ModeleSqlCharger = QStringLiteral(
    "SELECT m.id, m.libelle, m.catfact_id, m.codejournal_id, m.actif, m.xmin::text AS version,\r\n"
    "  COALESCE((SELECT jsonb_agg(jsonb_build_object('id', e.id, 'libelle', e.libelle,\r\n"
    "      'portee', CASE e.typeecriture WHEN 1 THEN 'document' WHEN 2 THEN 'article' WHEN 3 THEN 'tva' "
    "END,\r\n"
    "      'source_compte', e.source_compte, 'cpnumero', e.cpnumero, 'source_auxiliaire', "
    "e.source_auxiliaire,\r\n"
    "      'cpauxilier', e.cpauxilier, 'sens', e.sens, 'formule', e.script) ORDER BY e.nordre, e.id)\r\n"
    "    FROM comptaecrituresmodel e WHERE e.codetmpieces_id = m.id), '[]'::jsonb)::text AS lignes\r\n"
    "FROM comptapiecesmodel m WHERE m.id = :id");
// The portee parameter here and in the next query is one of the CodesPortee strings, not the
// caption shown in the combo.
const QString ModeleSqlVariables =
    QStringLiteral("SELECT nom, description FROM public.compta_variables_modele(:portee)");
const QString ModeleSqlVerifier =
    QStringLiteral("SELECT public.compta_verifier_formule_modele(:formule, :portee)");
// The rules are bound as text and cast to jsonb by the server. The id that comes back is what
// SauverFiche reloads the page with.
const QString ModeleSqlEnregistrer =
    QStringLiteral("SELECT public.compta_enregistrer_modele(:id, :version, :libelle, :categorie,\r\n"
                   "  :journal, :actif, CAST(:lignes AS jsonb)) AS id");

// The formula as stored: blanks and control characters trimmed at both ends.
QString ModeleFormuleNette(const QString &ATexte) {
    // With two spaces, "a+b" and a line feed, the size is 6: debut stops at 2, fin at 5, and
    // mid(2, 3) gives "a+b". For a text made of blanks alone, debut reaches fin, the second loop
    // does not run and the result is empty.
    qsizetype debut = 0;
    qsizetype fin = ATexte.size();
    // isSpace also covers the no-break space, which often comes with pasted text. The control
    // category adds the characters from 127 to 159 that the test below 32 misses.
    auto blanc = [](QChar c) {
        return c.isSpace() || c.unicode() < 32 || c.category() == QChar::Other_Control;
    };
    while (debut < fin && blanc(ATexte.at(debut)))
        ++debut;
    while (fin > debut && blanc(ATexte.at(fin - 1)))
        --fin;
    return ATexte.mid(debut, fin - debut);
}

QString ModeleTexte(const TJsonValue &AObjet, const char *ACle) {
    return Json::GetString(AObjet, QLatin1String(ACle));
}

} // namespace

// Each Items list goes with a Codes list, and the two are tied by position alone: "Chaque
// ventilation de TVA" is at index 2, as is "tva". An entry added, removed or moved in one must be
// changed the same way in the other, or rules are saved with the wrong code.
const QStringList &TFrKvFicheComptaModele::ItemsPortee() {
    static const QStringList l{QStringLiteral("Document"), QStringLiteral("Chaque ligne article"),
                               QStringLiteral("Chaque ventilation de TVA")};
    return l;
}
// These strings must match the ones the CASE in ModeleSqlCharger produces, since ChoisirCode looks
// the loaded value up here.
const QStringList &TFrKvFicheComptaModele::CodesPortee() {
    static const QStringList l{QStringLiteral("document"), QStringLiteral("article"), QStringLiteral("tva")};
    return l;
}
// Eighteen entries, in the order of CodesSourceCompte. For example "Article — Stock (3x)" at index
// 8 stands for article_stock.
const QStringList &TFrKvFicheComptaModele::ItemsSourceCompte() {
    static const QStringList l{QStringLiteral("Compte fixe"),
                               QStringLiteral("Document"),
                               QStringLiteral("Article"),
                               QStringLiteral("Catégorie article"),
                               QStringLiteral("Tiers (client ou fournisseur)"),
                               QStringLiteral("Catégorie client"),
                               QStringLiteral("TVA"),
                               QStringLiteral("Trésorerie"),
                               QStringLiteral("Article — Stock (3x)"),
                               QStringLiteral("Article — Achat (38/60)"),
                               QStringLiteral("Article — Vente (70)"),
                               QStringLiteral("Article — Variation de stock (72)"),
                               QStringLiteral("Article — Consommation (601/602)"),
                               QStringLiteral("Catégorie article — Stock (3x)"),
                               QStringLiteral("Catégorie article — Achat (38/60)"),
                               QStringLiteral("Catégorie article — Vente (70)"),
                               QStringLiteral("Catégorie article — Variation de stock (72)"),
                               QStringLiteral("Catégorie article — Consommation (601/602)")};
    return l;
}
// A code missing from this list selects nothing in the combo, and the next MemoriserRegle then
// stores an empty code for that rule. A new source therefore needs its entry here before models
// use it. AppliquerSources compares with "fixe" by text, so that code cannot be renamed here
// alone.
const QStringList &TFrKvFicheComptaModele::CodesSourceCompte() {
    static const QStringList l{QStringLiteral("fixe"),
                               QStringLiteral("document"),
                               QStringLiteral("article"),
                               QStringLiteral("categorie_article"),
                               QStringLiteral("client"),
                               QStringLiteral("categorie_client"),
                               QStringLiteral("tva"),
                               QStringLiteral("tresorerie"),
                               QStringLiteral("article_stock"),
                               QStringLiteral("article_achat"),
                               QStringLiteral("article_vente"),
                               QStringLiteral("article_variation"),
                               QStringLiteral("article_consommation"),
                               QStringLiteral("categorie_article_stock"),
                               QStringLiteral("categorie_article_achat"),
                               QStringLiteral("categorie_article_vente"),
                               QStringLiteral("categorie_article_variation"),
                               QStringLiteral("categorie_article_consommation")};
    return l;
}
const QStringList &TFrKvFicheComptaModele::ItemsSourceAuxiliaire() {
    static const QStringList l{QStringLiteral("Aucun auxiliaire"), QStringLiteral("Auxiliaire fixe"),
                               QStringLiteral("Document"), QStringLiteral("Tiers (client ou fournisseur)")};
    return l;
}
// "fixe" is also tested by AppliquerSources, and "aucun" is what btAjouterClick gives a new rule.
const QStringList &TFrKvFicheComptaModele::CodesSourceAuxiliaire() {
    static const QStringList l{QStringLiteral("aucun"), QStringLiteral("fixe"), QStringLiteral("document"),
                               QStringLiteral("client")};
    return l;
}
const QStringList &TFrKvFicheComptaModele::ItemsSens() {
    static const QStringList l{QStringLiteral("Débit"), QStringLiteral("Crédit")};
    return l;
}
const QStringList &TFrKvFicheComptaModele::CodesSens() {
    static const QStringList l{QStringLiteral("D"), QStringLiteral("C")};
    return l;
}

// The widgets are built here but no query runs yet: the lists and the model are read in
// CreateFrame.
TFrKvFicheComptaModele::TFrKvFicheComptaModele(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheComptaModeleInfoParams>()) {
    Construire();
}

// This body runs before the members and the child widgets are destroyed. The widgets go last, in
// the base class, when FRegles and the id lists no longer exist, so a handler reacting to them at
// that point would read destroyed data.
TFrKvFicheComptaModele::~TFrKvFicheComptaModele() {
    CompteurDataChg() = 1; // the list's and combos' events do nothing while the page goes
}

void TFrKvFicheComptaModele::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);

    // Makes a button whose action is wrapped in error handling. ANom is captured as a bare pointer
    // and read at click time, long after Construire has returned, so callers must pass a string
    // literal.
    auto bouton = [this](TLayoutGroup *AGroupe, const char *ANom, const char *ATexte, const char *AHint,
                         std::function<void()> AClic) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte));
        b->setObjectName(QLatin1String(ANom));
        b->setToolTip(QString::fromUtf8(AHint));
        AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom), b)->SetShowCaption(false);
        connect(b, &QPushButton::clicked, this, [this, AClic, ANom] {
            // An exception must not travel through Qt's event loop, so whatever the action throws
            // ends here as a message. This lets btAssistantClick throw without a handler of its
            // own.
            try {
                AClic();
            } catch (const std::exception &e) {
                ShowError(e, QStringLiteral("TFrKvFicheComptaModele.") + QLatin1String(ANom));
            }
        });
        return b;
    };
    auto texte = [](TLayoutGroup *AGroupe, const char *ANom, const char *ACaption, int ALongueur) {
        auto *e = new TKvTextEdit;
        e->setObjectName(QLatin1String(ANom));
        e->setMaxLength(ALongueur);
        AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom), e, QString::fromUtf8(ACaption));
        return e;
    };
    // Items are added in the order of AItems, so that ItemIndex is also the position in the
    // matching Codes list.
    auto combo = [](TLayoutGroup *AGroupe, const char *ANom, const char *ACaption,
                    const QStringList &AItems) {
        auto *c = new TKvComboBox;
        c->setObjectName(QLatin1String(ANom));
        for (const QString &i : AItems)
            c->AddItem(i);
        AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom), c, QString::fromUtf8(ACaption));
        return c;
    };

    TLayoutGroup *haut = root->AddLigne(QStringLiteral("grpAssistant"));
    haut->SetAlignHorz(ahRight);
    FBtAssistant = bouton(haut, "btAssistant", "Assistant de modèles types…",
                          "Ouvrir l'assistant pour initialiser ce modèle depuis la bibliothèque SCF",
                          [this] { btAssistantClick(); });

    TLayoutGroup *entete = root->AddGroup(QStringLiteral("grpModele"));
    entete->SetShowCaption(false);
    FLibelle = texte(entete, "edLibelle", "Libellé du modèle", 512);
    // Both combos start empty because their entries come from tables; ChargerListes fills them.
    FCategorie = combo(entete, "cbCategorie", "Catégorie de document", {});
    FJournal = combo(entete, "cbJournal", "Journal destinataire", {});
    FActif = new TKvCheckBox;
    FActif->setObjectName(QStringLiteral("chkActif"));
    FActif->setText(QStringLiteral("Modèle actif"));
    entete->AddItem(QStringLiteral("itmchkActif"), FActif)->SetShowCaption(false);

    TLayoutGroup *lignes =
        root->AddGroup(QStringLiteral("grpLignes"), QStringLiteral("Lignes de génération"));
    lignes->SetDirection(ldHorizontal);
    lignes->SetAlignVert(avClient);
    TLayoutGroup *gauche = lignes->AddGroup(QStringLiteral("grpListeLignes"));
    gauche->SetShowCaption(false);
    gauche->SetShowBorder(false);
    gauche->SetAlignVert(avClient);
    FListeLignes = new QListWidget;
    FListeLignes->setObjectName(QStringLiteral("lstLignes"));
    FListeLignes->setMinimumWidth(300);
    // A click or the arrow keys: the list is rebuilt by the handler, so it runs once the list's
    // own signal has returned; the page's own selection changes come back as the rule shown.
    connect(
        FListeLignes, &QListWidget::currentRowChanged, this,
        [this](int ARow) {
            // The queued call arrives after the guards of the code that changed the row have
            // ended, so the counter cannot filter it. Comparing with FSelection does:
            // SelectionnerRegle sets it before moving the row. The -1 sent when the list is
            // cleared is dropped, and so is a row that no longer exists because rules were removed
            // in the meantime.
            if (ARow >= 0 && ARow != FSelection && ARow < FRegles.size())
                ListeLignesClick(ARow);
        },
        Qt::QueuedConnection);
    TLayoutItem *itmListe = gauche->AddItem(QStringLiteral("itmLstLignes"), FListeLignes);
    itmListe->SetShowCaption(false);
    itmListe->SetAlignVert(avClient);
    TLayoutGroup *boutonsListe = gauche->AddLigne(QStringLiteral("grpBoutonsLignes"));
    FBtAjouter = bouton(boutonsListe, "btAjouter", "Ajouter une ligne",
                        "Ajouter une nouvelle règle d'écriture au modèle", [this] { btAjouterClick(); });
    FBtRetirer = bouton(boutonsListe, "btRetirer", "Retirer la ligne",
                        "Supprimer la règle d'écriture sélectionnée", [this] { btRetirerClick(); });
    // The lambda reads FBtMonter through this when the button is clicked, by which time the field
    // is set. DeplacerClick compares its sender with that pointer to know the direction.
    FBtMonter = bouton(boutonsListe, "btMonter", "Monter",
                       "Déplacer la règle sélectionnée vers le haut dans l'ordre des écritures",
                       [this] { DeplacerClick(FBtMonter); });
    FBtDescendre = bouton(boutonsListe, "btDescendre", "Descendre",
                          "Déplacer la règle sélectionnée vers le bas dans l'ordre des écritures",
                          [this] { DeplacerClick(FBtDescendre); });

    FGrpRegle = lignes->AddGroup(QStringLiteral("grpRegle"), QStringLiteral("Règle sélectionnée"));
    FGrpRegle->SetAlignVert(avClient);
    FGrpRegle->SetAlignHorz(ahClient);
    FLibelleLigne = texte(FGrpRegle, "edLibelleLigne", "Libellé de la ligne", 512);
    FPortee = combo(FGrpRegle, "cbPortee", "Portée", ItemsPortee());
    // The handler refreshes the variables for the new scope. The rule in FRegles keeps its old
    // scope until MemoriserRegle runs.
    FPortee->OnEditValueChanged = [this](QObject *) { PorteeChange(); };
    FSourceCompte = combo(FGrpRegle, "cbSourceCompte", "Source du compte", ItemsSourceCompte());
    FSourceCompte->OnEditValueChanged = [this](QObject *) { SourceChange(); };
    FCompte = new Tkv7PopupEditComptable;
    FCompte->setObjectName(QStringLiteral("edCompte"));
    FCompte->setMaxLength(20);
    FGrpRegle->AddItem(QStringLiteral("itmedCompte"), FCompte, QStringLiteral("Compte fixe"));
    FSourceAuxiliaire =
        combo(FGrpRegle, "cbSourceAuxiliaire", "Source de l’auxiliaire", ItemsSourceAuxiliaire());
    FSourceAuxiliaire->OnEditValueChanged = [this](QObject *) { SourceChange(); };
    FAuxiliaire = texte(FGrpRegle, "edAuxiliaire", "Auxiliaire fixe", 15);
    FSens = combo(FGrpRegle, "cbSens", "Sens", ItemsSens());
    FFormule = new TKvMemo;
    FFormule->setObjectName(QStringLiteral("mmFormule"));
    FFormule->setMaximumHeight(90);
    FGrpRegle->AddItem(QStringLiteral("itmmmFormule"), FFormule, QStringLiteral("Formule du montant"));
    TLayoutGroup *boutonsRegle = FGrpRegle->AddLigne(QStringLiteral("grpBoutonsRegle"));
    FBtVerifier = bouton(boutonsRegle, "btVerifier", "Vérifier la formule",
                         "Vérifier la syntaxe et les variables de la formule pour la portée choisie",
                         [this] { btVerifierClick(); });
    // Testing is about the whole model: the button stays usable without a selected rule.
    FBtPrevisualiser = bouton(haut, "btPrevisualiser", "Tester un document",
                              "Tester le modèle en lecture seule sur un document réel du dossier",
                              [this] { btPrevisualiserClick(); });
    FVariables = new TKvMemo;
    FVariables->setObjectName(QStringLiteral("mmVariables"));
    FVariables->SetReadOnly(true);
    TLayoutItem *itmVariables = FGrpRegle->AddItem(QStringLiteral("itmmmVariables"), FVariables,
                                                   QStringLiteral("Variables disponibles"));
    itmVariables->SetAlignVert(avClient);
    // The memo's own limit: longer text is cut as it is typed or pasted.
    connect(FFormule, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = FFormule->toPlainText();
        // A text of 2049 characters keeps its first 2048. SetEditValue makes the signal fire
        // again, but the size is then 2048, the test fails and the nesting stops there.
        if (t.size() > 2048) {
            const TDataChgGuard garde(CompteurDataChg());
            FFormule->SetEditValue(t.left(2048));
        }
    });
}

// The lists must be filled before Actualiser, because ChoisirId finds the model's category and
// journal by their position in FCategories and FJournaux.
void TFrKvFicheComptaModele::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    FCompte->Properties().SetDatabase(GetFactDatabase());
    ChargerListes();
    Actualiser();
}

// Fills the combo and AIds side by side, so that AIds.at(i) is the id of item i. Both are emptied
// first, which loses the current choice: the caller has to select again afterwards.
void TFrKvFicheComptaModele::RemplirCombo(TKvComboBox *ACombo, QList<TGUID> &AIds, const QString &ASql) {
    ACombo->ClearItems();
    AIds.clear();
    auto q = TKvPgSql::CreateRead(ASql, true);
    q->Execute();
    for (int r = 0; r < q->RecordCount(); ++r) {
        AIds.append(q->AsUuid(0, r));
        ACombo->AddItem(q->AsString(1, r));
    }
}

void TFrKvFicheComptaModele::ChargerListes() {
    const TDataChgGuard garde(CompteurDataChg());
    RemplirCombo(FCategorie, FCategories, ModeleSqlCategories);
    RemplirCombo(FJournal, FJournaux, ModeleSqlJournaux);
}

// Gives an empty string when nothing is chosen (index -1) or when the index has no code.
QString TFrKvFicheComptaModele::CodeDe(const TKvComboBox *ACombo, const QStringList &ACodes) {
    const int i = ACombo->ItemIndex();
    return i >= 0 && i < ACodes.size() ? ACodes.at(i) : QString();
}

// indexOf gives -1 for an empty or unknown code, which leaves the combo without a choice.
void TFrKvFicheComptaModele::ChoisirCode(TKvComboBox *ACombo, const QStringList &ACodes,
                                         const QString &ACode) {
    ACombo->SetItemIndex(ACodes.indexOf(ACode));
}

// An empty id, or one that is not in the list, leaves nothing selected. SauverFiche then refuses
// to save until the user chooses.
void TFrKvFicheComptaModele::ChoisirId(TKvComboBox *ACombo, const QList<TGUID> &AIds, const TGUID &AId) {
    ACombo->SetItemIndex(AId.IsEmpty() ? -1 : int(AIds.indexOf(AId)));
}

// Resets the whole page, then loads the model if there is an id. An empty AId takes the one from
// InfoParams; if that is empty too, the page shows a new inactive model without rules. Pending
// edits are lost, so callers save first when they matter.
void TFrKvFicheComptaModele::Actualiser(const TGUID &AId) {
    // The counter is lowered and the modified flag cleared however the load ends.
    struct TFinChargement {
        TFrKvFicheComptaModele &F;
        ~TFinChargement() { F.SetModifiedByUser(false); }
    } fin{*this};
    // Declared after fin and so destroyed before it: the counter is already lowered when
    // SetModifiedByUser(false) runs, including when an exception leaves the method.
    const TDataChgGuard garde(CompteurDataChg());
    FId = AId.IsEmpty() ? InfoParams()->Id() : AId;
    FVersion.clear();
    FSelection = -1;
    FRegles.clear();
    FLibelle->setText(QString());
    FCategorie->SetItemIndex(-1);
    FJournal->SetItemIndex(-1);
    FActif->SetEditValue(false);
    // The assistant replaces all the rules, so it is offered for a model that has not been saved
    // yet.
    FBtAssistant->setEnabled(FId.IsEmpty());
    if (!FId.IsEmpty()) {
        auto q = TKvPgSql::CreateRead(ModeleSqlCharger, true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(FId);
        q->Execute();
        // The list and the editors are brought to their empty state before the throw, so that the
        // page does not keep showing the rules of the model displayed before.
        if (q->Eof()) {
            AfficherListe();
            SelectionnerRegle(-1);
            throw Exception(QStringLiteral("Ce modèle comptable n’existe plus."));
        }
        FLibelle->setText(q->AsString(QStringLiteral("libelle")));
        // The column can be null; an empty id then clears the combo.
        ChoisirId(FCategorie, FCategories,
                  q->AsIsNull(QStringLiteral("catfact_id")) ? TGUID()
                                                            : q->AsUuid(QStringLiteral("catfact_id")));
        ChoisirId(FJournal, FJournaux,
                  q->AsIsNull(QStringLiteral("codejournal_id"))
                      ? TGUID()
                      : q->AsUuid(QStringLiteral("codejournal_id")));
        FActif->SetEditValue(q->AsBoolean(QStringLiteral("actif")));
        // Kept as read and sent back unchanged by SauverFiche, so it must always belong to the
        // data on screen.
        FVersion = q->AsString(QStringLiteral("version"));
        TJsonValue lignes;
        try {
            lignes = Json::Parse(q->AsString(QStringLiteral("lignes")));
        } catch (const EJsonError &) {
            // Unreadable JSON becomes a null value, which fails the array test below and ends in
            // the same message as a value of the wrong kind.
            lignes = TJsonValue();
        }
        if (!lignes.is_array()) {
            AfficherListe();
            SelectionnerRegle(-1);
            throw Exception(QStringLiteral("Liste de règles invalide."));
        }
        for (const TJsonValue &l : lignes) {
            TComptaRegleModele r;
            // The id has no editor. It is carried along so that ReglesJson can send it back with
            // the rule, even after the rule has been moved.
            r.Id = ComptaJson::Guid(l, "id");
            r.Libelle = ModeleTexte(l, "libelle");
            r.Portee = ModeleTexte(l, "portee");
            r.SourceCompte = ModeleTexte(l, "source_compte");
            r.Compte = ModeleTexte(l, "cpnumero");
            r.SourceAuxiliaire = ModeleTexte(l, "source_auxiliaire");
            r.Auxiliaire = ModeleTexte(l, "cpauxilier");
            r.Sens = ModeleTexte(l, "sens");
            r.Formule = ModeleTexte(l, "formule");
            FRegles.append(r);
        }
    }
    AfficherListe();
    SelectionnerRegle(FRegles.isEmpty() ? -1 : 0);
}

// Rebuilds the list from FRegles, numbered from 1, so a label still in the editor does not show
// until MemoriserRegle has stored it. Clearing the list drops the current row, which is why a call
// to SelectionnerRegle follows.
void TFrKvFicheComptaModele::AfficherListe() {
    const TDataChgGuard garde(CompteurDataChg());
    FListeLignes->clear();
    for (int i = 0; i < FRegles.size(); ++i)
        FListeLignes->addItem(QString::number(i + 1) + QStringLiteral(". ") + FRegles.at(i).Libelle);
}

// Shows a rule in the editors, or empties and disables them when AIndex is out of range. It
// overwrites the editors without storing them, so callers that want to keep the edits call
// MemoriserRegle first.
void TFrKvFicheComptaModele::SelectionnerRegle(int AIndex) {
    const TDataChgGuard garde(CompteurDataChg());
    FSelection = AIndex >= 0 && AIndex < FRegles.size() ? AIndex : -1;
    FListeLignes->setCurrentRow(FSelection);
    // Without a selection, a default rule goes through the same lines and blanks the editors.
    const TComptaRegleModele r = FSelection >= 0 ? FRegles.at(FSelection) : TComptaRegleModele();
    FLibelleLigne->setText(r.Libelle);
    ChoisirCode(FPortee, CodesPortee(), r.Portee);
    ChoisirCode(FSourceCompte, CodesSourceCompte(), r.SourceCompte);
    ChoisirCode(FSourceAuxiliaire, CodesSourceAuxiliaire(), r.SourceAuxiliaire);
    ChoisirCode(FSens, CodesSens(), r.Sens);
    FCompte->setText(r.Compte);
    FAuxiliaire->setText(r.Auxiliaire);
    FFormule->SetEditValue(r.Formule);
    const bool choisie = FSelection >= 0;
    FGrpRegle->SetEnabled(choisie);
    FBtRetirer->setEnabled(choisie);
    // With three rules, index 0 can only go down, index 1 both ways, and index 2 only up since 2 <
    // 2 is false. A single rule cannot move.
    FBtMonter->setEnabled(FSelection > 0);
    FBtDescendre->setEnabled(choisie && FSelection < FRegles.size() - 1);
    // Called directly because SourceChange and PorteeChange return early while the guard above is
    // held, so filling the combos does not trigger them.
    AppliquerSources();
    ChargerVariables();
}

// Enables each fixed account field when its source is "fixe". The text of a disabled field is not
// cleared, and MemoriserRegle still stores it.
void TFrKvFicheComptaModele::AppliquerSources() {
    FCompte->setEnabled(CodeDe(FSourceCompte, CodesSourceCompte()) == QLatin1String("fixe"));
    FAuxiliaire->setEnabled(CodeDe(FSourceAuxiliaire, CodesSourceAuxiliaire()) == QLatin1String("fixe"));
}

// Copies the editors into the selected rule; r.Id is left alone. It writes at FSelection, so it
// must run while that index still designates the rule on screen. Without a selection it does
// nothing.
void TFrKvFicheComptaModele::MemoriserRegle() {
    if (FSelection < 0 || FSelection >= FRegles.size())
        return;
    TComptaRegleModele &r = FRegles[FSelection];
    r.Libelle = FLibelleLigne->text();
    r.Portee = CodeDe(FPortee, CodesPortee());
    r.SourceCompte = CodeDe(FSourceCompte, CodesSourceCompte());
    r.SourceAuxiliaire = CodeDe(FSourceAuxiliaire, CodesSourceAuxiliaire());
    r.Sens = CodeDe(FSens, CodesSens());
    r.Compte = FCompte->text().trimmed();
    r.Auxiliaire = FAuxiliaire->text().trimmed();
    // The formula is cleaned the same way as in btVerifierClick, so the text checked is the text
    // saved.
    r.Formule = ModeleFormuleNette(FFormule->toPlainText());
}

// Lists the variables usable in a formula for the scope shown in the combo, one "name :
// description" per line. The memo is emptied first, so it stays blank when no scope is chosen.
// Each call with a scope runs a query.
void TFrKvFicheComptaModele::ChargerVariables() {
    const TDataChgGuard garde(CompteurDataChg());
    FVariables->SetEditValue(QString());
    const QString portee = CodeDe(FPortee, CodesPortee());
    if (portee.isEmpty())
        return;
    auto q = TKvPgSql::CreateRead(ModeleSqlVariables, true);
    q->ParamByName(QStringLiteral("portee"))->SetAsString(portee);
    q->Execute();
    QStringList lignes;
    for (int r = 0; r < q->RecordCount(); ++r)
        lignes << q->AsString(0, r) + QStringLiteral(" : ") + q->AsString(1, r);
    FVariables->SetEditValue(lignes.join(QLatin1Char('\n')));
}

void TFrKvFicheComptaModele::PorteeChange() {
    if (flgDataChg())
        return;
    ChargerVariables();
}

void TFrKvFicheComptaModele::SourceChange() {
    if (flgDataChg())
        return;
    AppliquerSources();
}

// The order matters: the edits go into the old rule while FSelection still points to it, the list
// is rebuilt to show its new label, and the clicked rule is displayed last. AIndex stays valid
// because no rule is added or removed on the way.
void TFrKvFicheComptaModele::ListeLignesClick(int AIndex) {
    if (flgDataChg())
        return;
    MemoriserRegle();
    AfficherListe();
    SelectionnerRegle(AIndex);
}

// Stores the current rule before the new one takes over the editors, then appends and selects the
// new rule.
void TFrKvFicheComptaModele::btAjouterClick() {
    MemoriserRegle();
    TComptaRegleModele r;
    // With three rules the new one is called "Ligne 4". The number is just the count plus one, so
    // after a removal the same label can appear twice; nothing here relies on it being unique.
    r.Libelle = QStringLiteral("Ligne ") + QString::number(FRegles.size() + 1);
    r.Portee = QStringLiteral("document");
    r.SourceCompte = QStringLiteral("document");
    r.SourceAuxiliaire = QStringLiteral("aucun");
    r.Sens = QStringLiteral("D");
    FRegles.append(r);
    AfficherListe();
    SelectionnerRegle(int(FRegles.size()) - 1);
    // Adding a rule changes FRegles from code with the change handlers held off, so the page is
    // marked as modified explicitly.
    SetModifiedByUser(true);
}

void TFrKvFicheComptaModele::btRetirerClick() {
    if (FSelection < 0 || FSelection >= FRegles.size())
        return;
    const int index = FSelection;
    FRegles.removeAt(index);
    FSelection = -1; // the removed rule's pending edits go with it
    AfficherListe();
    // The selection stays at the same place, or moves to the new last rule. Removing index 2 of
    // three gives min(2, 1) = 1; removing index 0 gives 0, the rule that followed.
    SelectionnerRegle(FRegles.isEmpty() ? -1 : std::min(index, int(FRegles.size()) - 1));
    SetModifiedByUser(true);
}

void TFrKvFicheComptaModele::DeplacerClick(QObject *ASender) {
    if (FSelection < 0)
        return;
    // FBtMonter means one place up and any other sender one place down. The range test that
    // follows covers both ends of the list.
    const int cible = ASender == FBtMonter ? FSelection - 1 : FSelection + 1;
    if (cible < 0 || cible >= FRegles.size())
        return;
    // Must come before the swap: afterwards the slot at FSelection holds the neighbouring rule,
    // which would be overwritten with the editors' content.
    MemoriserRegle();
    FRegles.swapItemsAt(FSelection, cible);
    AfficherListe();
    SelectionnerRegle(cible);
    SetModifiedByUser(true);
}

// Checks the formula as it stands in the memo, with the scope currently chosen, without storing
// either in the rule.
void TFrKvFicheComptaModele::btVerifierClick() {
    if (FSelection < 0)
        return;
    try {
        auto q = TKvPgSql::CreateRead(ModeleSqlVerifier, true);
        q->ParamByName(QStringLiteral("formule"))->SetAsString(ModeleFormuleNette(FFormule->toPlainText()));
        q->ParamByName(QStringLiteral("portee"))->SetAsString(CodeDe(FPortee, CodesPortee()));
        // The result is not read: a query that ends without an exception counts as a valid
        // formula, and an exception is shown as the reason it is not.
        q->Execute();
    } catch (const std::exception &e) {
        ShowError(e, QStringLiteral("TFrKvFicheComptaModele.btVerifierClick"));
        return;
    }
    Prompts::ShowInformation(QStringLiteral("La syntaxe et les variables de la formule sont valides."));
}

void TFrKvFicheComptaModele::btPrevisualiserClick() {
    // The test is about the stored model, so pending changes are written first, and a save that
    // fails or is refused stops here. After a successful save the reload has refreshed FId and
    // FVersion, which are used below.
    if (ModifiedByUser() && !SauverFiche())
        return;
    // Reached for a new model in which nothing has been entered, since there was nothing to save.
    if (FId.IsEmpty()) {
        Prompts::ShowInformation(QStringLiteral("Enregistrez le modèle avant de le tester sur un document."));
        return;
    }
    try {
        // By value: the preview may come back after the page reloaded itself.
        const TGUID modele = FId;
        const QString version = FVersion;
        TFoComptaPrevisualisation::Executer(this, modele, InfoParams()->CodePeriode(), version);
    } catch (const std::exception &e) {
        ShowError(e, QStringLiteral("TFrKvFicheComptaModele.btPrevisualiserClick"));
    }
}

void TFrKvFicheComptaModele::btAssistantClick() {
    if (!FId.IsEmpty())
        return;
    // Asked only when there are changes to lose; any answer other than Yes leaves the page as it
    // is.
    if (ModifiedByUser() &&
        Prompts::Confirm(
            QStringLiteral("Remplacer les règles non enregistrées de ce nouveau modèle par un modèle type ?"),
            pbYesNo) != TPromptResult::Yes)
        return;
    QString json;
    if (!TFoComptaAssistant::Executer(this, json))
        return;
    // Parsed before anything on the page is touched, so an exception here leaves the current model
    // intact. The button's own handler shows it.
    const TJsonValue copie = ComptaJson::LireObjet(json, QStringLiteral("Modèle type invalide."));
    {
        // The block ends the guard before SetModifiedByUser(true) is called below.
        const TDataChgGuard garde(CompteurDataChg());
        // Reloaded so that the ids in the copy are looked up in the current categories and
        // journals. This clears both choices, so it has to come before the two ChoisirId calls.
        ChargerListes();
        FRegles.clear();
        FSelection = -1;
        FLibelle->setText(ModeleTexte(copie, "libelle"));
        ChoisirId(FCategorie, FCategories, ComptaJson::Guid(copie, "categorie_id"));
        ChoisirId(FJournal, FJournaux, ComptaJson::Guid(copie, "journal_id"));
        FActif->SetEditValue(false); // a copied model starts inactive
        const auto lignes = copie.find("lignes");
        if (lignes != copie.end() && lignes->is_array())
            for (const TJsonValue &l : *lignes) {
                // No id is read here, unlike in Actualiser: the copied rules are new ones, and
                // ReglesJson sends them without an id.
                TComptaRegleModele r;
                r.Libelle = ModeleTexte(l, "libelle");
                r.Portee = ModeleTexte(l, "portee");
                r.SourceCompte = ModeleTexte(l, "source_compte");
                r.Compte = ModeleTexte(l, "cpnumero");
                r.SourceAuxiliaire = ModeleTexte(l, "source_auxiliaire");
                r.Auxiliaire = ModeleTexte(l, "cpauxilier");
                r.Sens = ModeleTexte(l, "sens");
                r.Formule = ModeleTexte(l, "formule");
                FRegles.append(r);
            }
        AfficherListe();
        SelectionnerRegle(FRegles.isEmpty() ? -1 : 0);
    }
    // FId is still empty, so the copy exists on the page alone until it is saved, and this flag is
    // what lets SauverFiche write it.
    SetModifiedByUser(true);
}

// Builds the array from FRegles, not from the editors, so MemoriserRegle must run first. The keys
// are those Actualiser reads. No rank is written: the order of the rules is carried by their
// position in the array.
TJsonValue TFrKvFicheComptaModele::ReglesJson() const {
    TJsonValue a = TJsonValue::array();
    for (const TComptaRegleModele &r : FRegles) {
        TJsonValue o = TJsonValue::object();
        // A rule without an id has not been stored yet; the key is left out rather than sent
        // empty.
        if (!r.Id.IsEmpty())
            o["id"] = Json::ToStd(GUIDToString(r.Id));
        o["libelle"] = Json::ToStd(r.Libelle);
        o["portee"] = Json::ToStd(r.Portee);
        o["source_compte"] = Json::ToStd(r.SourceCompte);
        o["cpnumero"] = Json::ToStd(r.Compte);
        o["source_auxiliaire"] = Json::ToStd(r.SourceAuxiliaire);
        o["cpauxilier"] = Json::ToStd(r.Auxiliaire);
        o["sens"] = Json::ToStd(r.Sens);
        o["formule"] = Json::ToStd(r.Formule);
        a.push_back(std::move(o));
    }
    return a;
}

// Returns true once the model is written and reloaded. False has two meanings that flgError tells
// apart: with flgError false there was nothing to save, with flgError true the save failed and the
// message has been shown.
bool TFrKvFicheComptaModele::SauverFiche() {
    InfoParams()->flgError = false;
    if (!ModifiedByUser())
        return false;
    try {
        // Brings in the rule being edited, whose changes would otherwise be missing from
        // ReglesJson.
        MemoriserRegle();
        const int categorie = FCategorie->ItemIndex();
        const int journal = FJournal->ItemIndex();
        // The indexes are used below to read FCategories and FJournaux, so -1 and an index past
        // the end are both refused here.
        if (categorie < 0 || journal < 0 || categorie >= FCategories.size() || journal >= FJournaux.size())
            throw Exception(QStringLiteral("Choisissez une catégorie de document et un journal."));
        auto q = TKvPgSql::CreateWrite(ModeleSqlEnregistrer, true);
        // For a new model both FId and FVersion are empty, and they are sent as such.
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(FId);
        q->ParamByName(QStringLiteral("version"))->SetAsString(FVersion);
        q->ParamByName(QStringLiteral("libelle"))->SetAsString(FLibelle->text().trimmed());
        q->ParamByName(QStringLiteral("categorie"))->SetAsGuid(FCategories.at(categorie));
        q->ParamByName(QStringLiteral("journal"))->SetAsGuid(FJournaux.at(journal));
        q->ParamByName(QStringLiteral("actif"))->SetAsBoolean(FActif->isChecked());
        q->ParamByName(QStringLiteral("lignes"))->SetAsString(Json::Dump(ReglesJson(), -1, true));
        q->Execute();
        // No row, or a null id, is taken to mean that the model was deleted in the meantime.
        if (q->Eof() || q->AsIsNull(0))
            throw Exception(QStringLiteral("Ce modèle comptable n’existe plus."));
        FId = q->AsUuid(0);
        InfoParams()->SetId(FId);
        // The reload fetches the new version and the ids given to new rules, which the next save
        // has to send. It also clears the modified flag and selects the first rule again.
        Actualiser(FId);
        return true;
    } catch (const std::exception &e) {
        InfoParams()->flgError = true;
        ShowError(e, QStringLiteral("TFrKvFicheComptaModele.SauverFiche"));
        return false;
    }
}

// Built from the widgets rather than the stored row, so unsaved typing shows in the title. A model
// labelled "Ventes" that is not active gives "Ventes (inactif)".
QString TFrKvFicheComptaModele::GetTitleNode() {
    QString t = FLibelle->text();
    if (!FActif->isChecked())
        t += QStringLiteral(" (inactif)");
    return t;
}

// True for a new model the user has not touched. Adding a rule or taking a model from the
// assistant sets the modified flag, and the page then no longer counts as empty.
bool TFrKvFicheComptaModele::isEmpty() const {
    return FId.IsEmpty() && !ModifiedByUser();
}

void TFrKvFicheComptaModele::BoutonCancel(TCloseAction &Action) {
    // Unsaved changes are dropped without a question.
    SetModifiedByUser(false);
    Action = caFree;
    InfoParams()->flgError = false;
}

namespace {
// A namespace-scope object, initialised with the program's other static data. The order between
// source files is not fixed at that stage, so the lambda should not rely on another file's
// non-constant globals.
const TInscription gInscriptionFicheComptaModele([] {
    InscrirePage(PageClasseOf<TFrKvFicheComptaModele>(), TSD_COMPTAMODELES, {0});
});
} // namespace
