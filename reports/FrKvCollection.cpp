/*
 * Edits a collection of models kept in the database: a tree of applications, classes and models on
 * the left, the editors and parameter grid of the focused model on the right. RemplissageTree
 * builds the tree from three nested queries; FObjets owns the model objects, and a node carries
 * just the address of its own. A change of focus goes through TreeDataFocusedNodeChanged, which
 * saves the shown model with EnregistrerCourant before it shows the next. Edits raise flgModifie
 * on the model, while FChargement is raised when the code itself fills widgets, so that a fill is
 * not taken for an edit. Commands that change several models work on ItemsCibles and then rebuild
 * the tree, after which earlier node and model pointers are dead.
 */
#include "reports/FrKvCollection.h"

#include "data/KvPgSql.h"
#include "framework/FrameRoutines.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "reports/TypesParam.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <array>

// The rows of the parameters grid, appended and deleted by the navigator.
class TFrKvCollectionParams : public TGridDataSource {
public:
    using TLigne = std::array<QVariant, 6>;
    int GetRecordCount() override { return int(FLignes.size()); }
    QVariant GetValue(int r, int i) override {
        // A row or column outside the data reads as an empty variant, so a caller holding a stale
        // index gets a blank cell and no out-of-bounds access.
        return Valide(r, i) ? FLignes[size_t(r)][size_t(i)] : QVariant();
    }
    // Writes without notifying the grid. ParamModifie relies on this: it sets several cells of a
    // row and then calls ValuesChanged once.
    void SetValue(int r, int i, const QVariant &v) override {
        if (Valide(r, i))
            FLignes[size_t(r)][size_t(i)] = v;
    }
    bool CanAppendDelete() const override { return FModifiable; }
    void AppendRecord() override {
        // Adds six null cells. The model is not marked as changed here; that happens when a cell
        // is edited, and LireParametres drops the row if its name stays blank.
        FLignes.push_back({});
        DataChanged();
        // Done after DataChanged so that the controller already counts the new row. With two rows
        // before, the new one has index 2, which is size() - 1.
        if (DataController())
            DataController()->SetFocusedRecordIndex(int(FLignes.size()) - 1);
    }
    void DeleteRecord(int r) override {
        if (r < 0 || r >= int(FLignes.size()))
            return;
        FLignes.erase(FLignes.begin() + r);
        DataChanged();
        // Called once the row is gone. It is wired to MarquerModifie; without it LireParametres
        // would see an unmodified model, return early and the deletion would not be saved.
        if (OnSupprime)
            OnSupprime();
    }
    // Replaces the rows when another model is shown. OnSupprime is not called, so loading does not
    // mark the model as changed.
    void Remplir(std::vector<TLigne> ALignes) {
        FLignes = std::move(ALignes);
        DataChanged();
    }
    const std::vector<TLigne> &Lignes() const { return FLignes; }
    bool FModifiable = true;
    std::function<void()> OnSupprime;

private:
    // The 6 is the width of TLigne and has to follow it if a column is added.
    bool Valide(int r, int i) const { return r >= 0 && r < int(FLignes.size()) && i >= 0 && i < 6; }
    std::vector<TLigne> FLignes;
};

namespace {
// Data role, on column 0, under which a node keeps the address of its TDataScript. AjouterNoeud
// writes it and ModeleDe reads it.
constexpr int kCollectionObjetRole = Qt::UserRole + 1;

QString CollectionDate(TDateTime ADate) {
    return QLocale().toString(DateTime::ToQDateTime(ADate), QLocale::ShortFormat);
}

// The family's filter "caption|patterns|caption|patterns" as the file dialogs read it.
QString CollectionFiltreQt(const QString &AFiltre) {
    // Captions and patterns alternate, so the loop takes them in pairs and ignores a last caption
    // without a pattern. For example "Rapports (*.a;*.b)|*.a;*.b" becomes "Rapports (*.a *.b)":
    // the old bracket is cut from the caption and the semicolons become the spaces Qt expects.
    const QStringList parts = AFiltre.split(QLatin1Char('|'));
    QStringList r;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString legende = parts[i];
        // A caption that begins with the bracket (p is 0) is kept whole, since cutting it would
        // leave no text.
        const int p = legende.indexOf(QLatin1Char('('));
        if (p > 0)
            legende = legende.left(p).trimmed();
        // Both values go into one arg call, so a percent sign followed by a digit in the caption
        // is not replaced by the patterns.
        r << QStringLiteral("%1 (%2)").arg(legende,
                                           QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    }
    // Text without any bar gives a single part and no pair, and is returned unchanged.
    return r.isEmpty() ? AFiltre : r.join(QStringLiteral(";;"));
}

// The title editor fills its list of earlier titles when it opens.
class TCollectionComboTitres : public QComboBox {
public:
    std::function<void()> OnPopup;
    void showPopup() override {
        // The callback runs before the base call, so the list that opens already holds the fresh
        // titles.
        if (OnPopup)
            OnPopup();
        QComboBox::showPopup();
    }
};

// Folder of a model's file, used as the starting point of the file dialogs. An empty path stays
// empty, which ChoisirFichiersModeles takes as having no starting folder.
QString CollectionDossierDe(const QString &AChemin) {
    return AChemin.isEmpty() ? QString() : QFileInfo(AChemin).absolutePath();
}
} // namespace

// Finds the form by position, as the first item of the GrpInfoRap layout. CreerComposants must
// therefore add the form before anything else there; with a widget in first place the cast gives
// null and the exception is raised.
QFormLayout *TFrKvCollection::FormeEditeurs() const {
    auto *form = qobject_cast<QFormLayout *>(FGrpInfoRap->layout()->itemAt(0)->layout());
    if (!form)
        throw Exception(QStringLiteral("Erreur interne : les éditeurs du modèle sont introuvables"));
    return form;
}

// Looks for the form row whose field is DataFichier itself or a layout that holds it. As built
// here the rows are Titre 0, Clé 1 and Fichier 2, so the answer is 2, found through the nested
// layout with its two buttons. If the editor is found nowhere, the last row is returned.
int TFrKvCollection::LigneFichier() const {
    QFormLayout *form = FormeEditeurs();
    for (int r = 0; r < form->rowCount(); ++r) {
        QLayoutItem *champ = form->itemAt(r, QFormLayout::FieldRole);
        if (champ && (champ->widget() == FDataFichier ||
                      (champ->layout() && champ->layout()->indexOf(FDataFichier) >= 0)))
            return r;
    }
    return form->rowCount() - 1;
}

// Id of the one class whose models show the Documents category box; TreeDataFocusedNodeChanged
// compares the IdClass of the model with it.
TGUID TFrKvCollection::ClasseModelesDocuments() {
    return TextToGuid(QStringLiteral("{01A052FD-9B9D-7FDB-A471-2AB2947BEBEE}"));
}

TFrKvCollection::TFrKvCollection(QWidget *AOwner, TCustomInfoParamsClass AInfoClass)
    : TFrBaseFiche(AOwner, std::move(AInfoClass)) {
    // Just the widgets are built here. The categories and the tree are loaded by CreateFrame.
    CreerComposants();
}

TFrKvCollection::~TFrKvCollection() {
    // The nodes go before the objects they show.
    FChargement = true;
    // Clearing can move the focus, and the raised FChargement keeps TreeDataFocusedNodeChanged
    // from trying to save while the page is being destroyed.
    if (FTreeData)
        FTreeData->Clear();
    FObjets.clear();
}

// Makes a new object at each call. Some become models of the tree; others live for one expression,
// to supply a query text, a title or a file filter.
std::unique_ptr<TDataScript> TFrKvCollection::GetDataScriptClass() const {
    return std::make_unique<TDataScript>();
}

// Gives null for a null node and also for a node without a stored address, so callers test one
// result. The pointer is borrowed from FObjets and dies when ViderTree runs.
TDataScript *TFrKvCollection::ModeleDe(const TKvTreeNode *ANode) {
    return ANode ? reinterpret_cast<TDataScript *>(ANode->data(0, kCollectionObjetRole).value<quintptr>())
                 : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Components

void TFrKvCollection::CreerComposants() {
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("Splitter"));

    // The tree with its filter and buttons.
    auto *gauche = new QWidget;
    auto *lg = new QVBoxLayout(gauche);
    lg->setContentsMargins(0, 0, 0, 0);
    FedFiltre = new QLineEdit;
    FedFiltre->setObjectName(QStringLiteral("edFiltre"));
    FedFiltre->setPlaceholderText(QStringLiteral("Filtrer..."));
    FedFiltre->setToolTip(QStringLiteral("Filtrer sur le titre ou la clé"));
    FedFiltre->setClearButtonEnabled(true);
    lg->addWidget(FedFiltre);
    FTreeData = new TKvTreeList;
    FTreeData->setObjectName(QStringLiteral("TreeData"));
    FTreeData->SetCheckGroups(true);
    FTreeData->SetMultiSelect(true);
    FTreeData->SetAutoDrag(true);
    FTreeData->AddColumn(QStringLiteral("Modèles"), 300);
    FTreeData->AddColumn(QStringLiteral("Clé"), 100);
    FTreeData->AddColumn(QStringLiteral("Fichier"), 300);
    FTreeData->setColumnHidden(2, true);
    FTreeData->header()->setStretchLastSection(false);
    FTreeData->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FTreeData->setContextMenuPolicy(Qt::CustomContextMenu);
    lg->addWidget(FTreeData, 1);
    auto *boutons = new QHBoxLayout;
    auto bouton = [&](const char *ANom, const char *ATexte, const char *AHint) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte));
        b->setObjectName(QLatin1String(ANom));
        b->setToolTip(QString::fromUtf8(AHint));
        // In a dialog an auto-default button is clicked by Enter, and Enter in the key or file
        // editor has to end the edit instead.
        b->setAutoDefault(false);
        boutons->addWidget(b);
        return b;
    };
    FbtAjouter = bouton("btAjouter", "Ajouter", "Ajouter des modèles depuis des fichiers");
    FbtEditer = bouton("btEditer", "Editer", "Editer le modèle");
    FbtSupprimer = bouton("btSupprimer", "Supprimer", "Supprimer les modèles sélectionnés");
    FbtActions = new QToolButton;
    FbtActions->setObjectName(QStringLiteral("btActions"));
    FbtActions->setText(QStringLiteral("Actions"));
    FbtActions->setToolTip(QStringLiteral("Autres actions sur les modèles"));
    FbtActions->setPopupMode(QToolButton::InstantPopup);
    boutons->addWidget(FbtActions);
    boutons->addStretch(1);
    lg->addLayout(boutons);
    splitter->addWidget(gauche);

    // The editors of the focused model.
    FGrpInfoRap = new QWidget;
    FGrpInfoRap->setObjectName(QStringLiteral("GrpInfoRap"));
    auto *ld = new QVBoxLayout(FGrpInfoRap);
    ld->setContentsMargins(0, 0, 0, 0);
    auto *form = new QFormLayout;
    FDataTitre = new TCollectionComboTitres;
    FDataTitre->setObjectName(QStringLiteral("DataTitre"));
    FDataTitre->setEditable(true);
    // Typed titles do not enter the list, whose content comes from LireTitres at each opening.
    FDataTitre->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("Titre"), FDataTitre);
    auto *ligneCle = new QHBoxLayout;
    FDataCle = new QLineEdit;
    FDataCle->setObjectName(QStringLiteral("DataCle"));
    FbtNouvelleCle = new QPushButton(QStringLiteral("Nouvelle clé"));
    FbtNouvelleCle->setToolTip(QStringLiteral("Calculer le prochain numéro de la classe"));
    FbtNouvelleCle->setAutoDefault(false);
    ligneCle->addWidget(FDataCle, 1);
    ligneCle->addWidget(FbtNouvelleCle);
    form->addRow(QStringLiteral("Clé"), ligneCle);
    auto *ligneFichier = new QHBoxLayout;
    FDataFichier = new QLineEdit;
    FDataFichier->setObjectName(QStringLiteral("DataFichier"));
    FbtFichier = new QPushButton(QStringLiteral("..."));
    FbtFichier->setToolTip(QStringLiteral("Choisir le fichier du modèle"));
    FbtFichier->setAutoDefault(false);
    FbtParametres = new QPushButton(QStringLiteral("Paramètres"));
    FbtParametres->setToolTip(QStringLiteral("Relire les paramètres des requêtes du modèle"));
    FbtParametres->setAutoDefault(false);
    ligneFichier->addWidget(FDataFichier, 1);
    ligneFichier->addWidget(FbtFichier);
    ligneFichier->addWidget(FbtParametres);
    form->addRow(QStringLiteral("Fichier"), ligneFichier);
    // The category has its own widget and inner form so that its label and box are hidden together
    // for the classes that do not use it.
    FItmCatDoc = new QWidget;
    auto *lc = new QFormLayout(FItmCatDoc);
    lc->setContentsMargins(0, 0, 0, 0);
    FCBCatFacture = new QComboBox;
    FCBCatFacture->setObjectName(QStringLiteral("CBCatFacture"));
    lc->addRow(QStringLiteral("Documents"), FCBCatFacture);
    form->addRow(FItmCatDoc);
    ld->addLayout(form);
    FGrpFichier = new QGroupBox;
    FGrpFichier->setObjectName(QStringLiteral("GrpFichier"));
    auto *lf = new QFormLayout(FGrpFichier);
    FLbrep = new QLabel;
    FLbrep->setObjectName(QStringLiteral("Lbrep"));
    FLbBdd = new QLabel;
    FLbBdd->setObjectName(QStringLiteral("LbBdd"));
    lf->addRow(QStringLiteral("Sur disque"), FLbrep);
    lf->addRow(QStringLiteral("En base"), FLbBdd);
    ld->addWidget(FGrpFichier);
    FItmDescription = new QWidget;
    auto *lde = new QVBoxLayout(FItmDescription);
    lde->setContentsMargins(0, 0, 0, 0);
    FDescription = new QPlainTextEdit;
    FDescription->setObjectName(QStringLiteral("Description"));
    FDescription->setReadOnly(true);
    FDescription->setMaximumHeight(80);
    lde->addWidget(FDescription);
    ld->addWidget(FItmDescription);

    FTable = new TGridTableView;
    FTable->setObjectName(QStringLiteral("Table"));
    // The order here fixes the column indexes used as colPARAM, colTYPEX and so on, and it is also
    // the order of the cells in a TLigne. A column moved here must move in AfficherParametres as
    // well. TYPEX shows the title of the type while the hidden INDEX holds its number.
    struct TColonne {
        const char *Nom, *Legende;
        bool Visible;
    } colonnes[] = {{"CODE", "CODE", false},
                    {"PARAM", "Nom", true},
                    {"TYPEX", "Type", true},
                    {"TITRE", "Titre", true},
                    {"VALEUR", "Valeur par défaut", true},
                    {"INDEX", "INDEX", false}};
    for (const TColonne &c : colonnes) {
        TGridColumn *col = FTable->CreateColumn();
        col->SetName(QLatin1String(c.Nom));
        col->SetCaption(QString::fromUtf8(c.Legende));
        col->SetVisible(c.Visible);
        col->SetVisibleForCustomization(c.Visible);
    }
    FTable->Columns(colPARAM)->SetEditorKind(TGridEditorKind::MRU);
    FTable->Columns(colTYPEX)->SetEditorKind(TGridEditorKind::ComboBox);
    // The titles are added in the order of CategoriesParam(); ParamModifie uses the position in
    // this list as an index into that table, so the list must not be sorted or filtered.
    for (const TCategorieParam &c : CategoriesParam())
        FTable->Columns(colTYPEX)->Properties().Items << c.titre;
    FParams = new TFrKvCollectionParams;
    FTable->DataController()->SetCustomDataSource(FParams);
    FTable->OptionsView().NoDataToDisplayInfoText = QStringLiteral("<Aucun paramètre>");
    FTable->OptionsView().GroupByBox = false;
    FTable->OptionsData().Appending = true;
    FTable->OptionsData().Inserting = false;
    FTable->OptionsData().Deleting = true;
    FTable->OptionsData().DeletingConfirmation = true;
    FTable->Navigator().Visible = true;
    FTable->Navigator().InfoPanelVisible = true;
    FTable->Navigator().InfoPanelDisplayMask = QStringLiteral("[RecordIndex] / [RecordCount]");
    FTable->Navigator().ButtonVisible[6] = false; // no insertion, rows are appended
    FTable->OptionsChanged();
    ld->addWidget(FTable, 1);
    splitter->addWidget(FGrpInfoRap);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    TLayoutItem *itm = GrpRoot()->AddItem(QStringLiteral("itmSplitter"), splitter);
    itm->SetShowCaption(false);
    itm->SetAlignHorz(ahClient);
    itm->SetAlignVert(avClient);

    // The Actions menu, also the tree's pop-up menu.
    FPopupActions = new QMenu(this);
    FPopupActions->setObjectName(QStringLiteral("PopupActions"));
    // A null entry makes a separator and adds nothing to FActions, so indexes count just the real
    // entries: 0 is the adding of files, 2 the deletion, 8 the refresh of parameters, 9 and 10 the
    // two selection commands. ActualiserMenu and the table of procedures below depend on these
    // numbers.
    const char *const items[] = {"Ajouter depuis des fichiers...",
                                 "Editer",
                                 "Supprimer",
                                 nullptr,
                                 "Copier le fichier dans la base",
                                 "Retirer le contenu de la base",
                                 "Copier vers un dossier...",
                                 "Déplacer vers un dossier...",
                                 "Changer de dossier...",
                                 nullptr,
                                 "Actualiser les paramètres",
                                 nullptr,
                                 "Tout sélectionner",
                                 "Tout désélectionner"};
    for (const char *i : items) {
        if (!i)
            FPopupActions->addSeparator();
        else
            FActions.push_back(FPopupActions->addAction(QString::fromUtf8(i)));
    }
    FbtActions->setMenu(FPopupActions);
    // The enabled states are worked out at each opening, because checks and focus may have changed
    // since the last one.
    connect(FPopupActions, &QMenu::aboutToShow, this, [this] { ActualiserMenu(); });
    // One procedure for each action, in the order of FActions. An entry inserted in the menu texts
    // needs its procedure at the same place here, or the later actions run the wrong command.
    const std::function<void()> procs[] = {
        [this] { AjouterDepuisFichiers(); }, [this] { EditerCourant(); },
        [this] { SupprimerModeles(); },      [this] { CopierFichierDansBase(); },
        [this] { RetirerContenuBase(); },    [this] { CopierVersDossier(false); },
        [this] { CopierVersDossier(true); }, [this] { ChangerDossier(); },
        [this] { ActualiserParametres(); },  [this] { ToutSelectionner(true); },
        [this] { ToutSelectionner(false); }};
    // The procedure is copied into the lambda, since the local array is gone by the time an action
    // is triggered.
    for (size_t i = 0; i < FActions.size(); ++i)
        connect(FActions[i], &QAction::triggered, this, [this, p = procs[i]] { Commande(p); });

    connect(FbtAjouter, &QPushButton::clicked, this,
            [this] { Commande([this] { AjouterDepuisFichiers(); }); });
    connect(FbtEditer, &QPushButton::clicked, this, [this] { Commande([this] { EditerCourant(); }); });
    connect(FbtSupprimer, &QPushButton::clicked, this, [this] { Commande([this] { SupprimerModeles(); }); });
    connect(FTreeData, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (!FModeChoix)
            FPopupActions->popup(FTreeData->viewport()->mapToGlobal(p));
    });
    connect(FTreeData, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *n, int) {
        // A double click on an application or a class does not edit anything; it is left to the
        // tree.
        if (ModeleDe(n) && ModeleDe(n)->EstItem())
            Commande([this] { EditerCourant(); });
    });
    connect(FTreeData, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *n, QTreeWidgetItem *p) { TreeDataFocusedNodeChanged(n, p); });
    // Bulk changes raise FChargement and refresh the heading once at their end, which spares a
    // full count for each node checked.
    FTreeData->OnNodeCheckChanged = [this](TKvTreeNode *) {
        if (!FChargement)
            ActualiserLegende();
    };
    FTreeData->OnCustomDraw = [](TKvTreeNode *n, int, QStyleOptionViewItem &o) {
        const TDataScript *m = ModeleDe(n);
        // AddNode creates the node before AjouterNoeud stores the address in it, so a node can
        // exist for a moment without a model.
        if (!m)
            return;
        // Applications and classes are drawn in bold, disabled models in grey italics.
        if (!m->EstItem()) {
            o.font.setBold(true);
        } else if (!m->Enabled) {
            o.font.setItalic(true);
            o.palette.setColor(QPalette::Text, QColor(128, 128, 128));
        }
    };
    FTreeData->OnStartDrag = [this](TKvTreeNode *n) { return DebutGlisser(n); };
    FTreeData->OnDragOver = [this](TKvTreeNode *, TKvTreeNode *t) { return AccepterCible(t); };
    FTreeData->OnDragDrop = [this](TKvTreeNode *, TKvTreeNode *t) { Commande([this, t] { Deposer(t); }); };
    FTreeData->OnEndDrag = [this] { FDragData = nullptr; };
    connect(FedFiltre, &QLineEdit::textChanged, this, [this] { AppliquerFiltre(); });

    // Editors.
    connect(FDataTitre, &QComboBox::editTextChanged, this, [this] {
        if (FChargement || !FNoeudAffiche)
            return;
        // Each keystroke goes into the model and the node's text. The database is written later,
        // when EnregistrerCourant runs.
        LireEditeurs(*ModeleDe(FNoeudAffiche));
        ActualiserNoeud(FNoeudAffiche);
    });
    static_cast<TCollectionComboTitres *>(FDataTitre)->OnPopup = [this] {
        Commande([this] {
            QStringList titres;
            GetDataScriptClass()->LireTitres(titres);
            // Raised after the query, so a failed read leaves the list and the flag as they were.
            // It is needed because clear() and addItems() change the edited text, and the handler
            // above would take those passing texts for a new title.
            const bool avant = std::exchange(FChargement, true);
            // The text being typed is kept aside, as filling an editable box replaces it.
            const QString texte = FDataTitre->currentText();
            FDataTitre->clear();
            FDataTitre->addItems(titres);
            FDataTitre->setEditText(texte);
            FChargement = avant;
        });
    };
    connect(FDataCle, &QLineEdit::editingFinished, this, [this] { CleModifiee(); });
    connect(FbtNouvelleCle, &QPushButton::clicked, this, [this] {
        TDataScript *m = ModeleDe(FNoeudAffiche);
        if (!m)
            return;
        Commande([this, m] {
            const bool avant = std::exchange(FChargement, true);
            FDataCle->setText(m->GetLastNumCle());
            FChargement = avant;
            // Records that the key was calculated; CleModifiee resets the mark when the user types
            // one.
            m->FAutoCle = true;
            LireEditeurs(*m);
            ActualiserNoeud(FNoeudAffiche);
        });
    });
    connect(FDataFichier, &QLineEdit::editingFinished, this,
            [this] { Commande([this] { FichierModifie(); }); });
    connect(FbtFichier, &QPushButton::clicked, this, [this] {
        QString chemin = FDataFichier->text();
        if (!ChoisirFichierModele(chemin))
            return;
        // setText does not emit editingFinished, so FichierModifie has to be called explicitly
        // after the choice of a file.
        FDataFichier->setText(chemin);
        Commande([this] { FichierModifie(); });
    });
    connect(FbtParametres, &QPushButton::clicked, this,
            [this] { Commande([this] { RelireParametresFichier(); }); });
    connect(FCBCatFacture, &QComboBox::currentIndexChanged, this, [this](int i) {
        TDataScript *m = ModeleDe(FNoeudAffiche);
        // The index is -1 when the list is emptied, and there is then no category to read.
        if (FChargement || !m || i < 0)
            return;
        // The first entry carries the empty id, so choosing it removes the category. LireEditeurs
        // does not read this box: the handler alone stores the choice and marks the model.
        m->CodeModel = TextToGuidDef(FCBCatFacture->itemData(i).toString(), TGUID());
        m->flgModifie = true;
    });
    FTable->OnEditValueChanged = [this](TGridTableView *, TGridColumn *c, int r, const QVariant &) {
        ParamModifie(c, r);
    };
    // Deleting a row edits no cell, so OnEditValueChanged cannot report it and the model is marked
    // from here.
    FParams->OnSupprime = [this] { MarquerModifie(); };
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // The signal covers the whole application and comes for each focus move. Comparing with
        // FDansGrille keeps just the entries and exits, so moving between cells does not reload
        // the history. A null widget, as when the application loses the focus, counts as an exit.
        const bool dans = now && FTable->isAncestorOf(now);
        if (dans != FDansGrille)
            EntreeGrille(dans);
    });
}

// Handlers pass their work through here because Qt does not support exceptions that escape from a
// slot. When AProc throws, the rest of its steps are skipped, so a command has to restore its own
// flags before the exception leaves it.
template <class F> void TFrKvCollection::Commande(F AProc) {
    // The boundary of a user action: its error reaches the user.
    try {
        AProc();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

// Filling the box emits currentIndexChanged, so the caller raises FChargement first. The "no
// category" entry must stay at index 0, where AfficherModele falls back.
void TFrKvCollection::ChargerCategories() {
    FCBCatFacture->clear();
    FCBCatFacture->addItem(QStringLiteral("Pas de catégorie"), GuidToText(TGUID()));
    auto q =
        TKvPgSql::CreateRead(QStringLiteral("SELECT id, CATEGORIE FROM CATFACTURE ORDER BY CATEGORIE"), true);
    q->Execute();
    for (; !q->Eof(); q->Next())
        FCBCatFacture->addItem(q->AsString(QStringLiteral("CATEGORIE")),
                               GuidToText(q->AsUuid(QStringLiteral("id"))));
}

void TFrKvCollection::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    FHistorique.Clear();
    // The former value is kept and put back, instead of a plain false, so that a guarded section
    // called inside another does not lower the flag too early. The same pattern is used
    // throughout.
    const bool avant = std::exchange(FChargement, true);
    // Loaded before the tree, because filling the tree ends by showing the focused model, whose
    // category is looked up in this box.
    ChargerCategories();
    FChargement = avant;
    RemplissageTree();
    // On a first fill the focus falls on the first root, an application, which leaves the
    // requested id in InfoParams. Showing a model would have replaced it through SetId.
    if (!InfoParams()->Id().IsEmpty())
        if (TKvTreeNode *n = Locate(InfoParams()->Id()))
            FTreeData->ShowNode(n);
    // Called directly since the focus signal does not come when the focus has not moved, for
    // instance when the id was not found. It brings the buttons and editors in line with the tree.
    TreeDataFocusedNodeChanged(FTreeData->FocusedNode(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The tree

TKvTreeNode *TFrKvCollection::AjouterNoeud(TKvTreeNode *AParent, std::unique_ptr<TDataScript> AObjet) {
    TKvTreeNode *n = FTreeData->AddNode(AParent);
    // The address is taken before the object is moved into FObjets. It stays valid when that
    // vector grows, because the unique_ptr moves and the object behind it does not.
    n->setData(0, kCollectionObjetRole, QVariant::fromValue(quintptr(AObjet.get())));
    FObjets.push_back(std::move(AObjet));
    ActualiserNoeud(n);
    return n;
}

void TFrKvCollection::ViderTree() {
    // Both pointers are dropped before the nodes and objects go, so that a focus change during the
    // clearing finds no model to save.
    FNoeudAffiche = nullptr;
    FDragData = nullptr;
    FTreeData->Clear();
    FObjets.clear();
}

void TFrKvCollection::ActualiserNoeud(TKvTreeNode *ANode) {
    const TDataScript *m = ModeleDe(ANode);
    if (!m)
        return;
    ANode->setText(0, m->Titre);
    // Applications and classes have a title and nothing in the key and file columns.
    if (m->EstItem()) {
        ANode->setText(1, m->Cle);
        ANode->setText(2, m->Fichier);
    }
}

// Rebuilds the tree from the database and tries to bring the focus back to where it was. It does
// not save the shown model, so a caller with pending edits must call EnregistrerCourant beforehand
// or they are lost.
void TFrKvCollection::RemplissageTree() {
    TGUID idFocus, classeFocus;
    // The ids are copied now, because ViderTree destroys the focused model. The class id serves
    // when the model itself is gone, as after a deletion.
    if (const TDataScript *f = ModeleDe(FTreeData->FocusedNode())) {
        idFocus = f->EstItem() ? f->Id : TGUID();
        classeFocus = f->IdClass;
    }
    FCount = 0;
    const bool avant = std::exchange(FChargement, true);
    FTreeData->BeginUpdate();
    try {
        ViderTree();
        // Each statement is prepared once and run again for each application and class.
        auto apps = TKvPgSql::CreateRead(
            QStringLiteral("SELECT id, CATEGORIE FROM CATAPPLICATION ORDER BY id"), true);
        auto classes = TKvPgSql::CreateRead(
            QStringLiteral("SELECT id, CATEGORIE, FMTCLE FROM CATCLASSE WHERE codeapp_id = :app ORDER BY id"),
            true);
        auto items = TKvPgSql::CreateRead(GetDataScriptClass()->Sql().Items, true);
        apps->Execute();
        for (; !apps->Eof(); apps->Next()) {
            auto app = GetDataScriptClass();
            app->CreateApplication(*apps);
            // Copied before the move on the next line, which leaves app null. The class id below
            // is copied for the same reason.
            const TGUID idApp = app->IdAppli;
            TKvTreeNode *nApp = AjouterNoeud(nullptr, std::move(app));
            classes->ParamByName(QStringLiteral("app"))->SetAsGuid(idApp);
            classes->Execute();
            for (; !classes->Eof(); classes->Next()) {
                auto classe = GetDataScriptClass();
                classe->CreateClasse(*classes, idApp);
                const TGUID idClasse = classe->IdClass;
                TKvTreeNode *nClasse = AjouterNoeud(nApp, std::move(classe));
                items->ParamByName(QStringLiteral("class"))->SetAsGuid(idClasse);
                items->Execute();
                for (; !items->Eof(); items->Next()) {
                    auto m = GetDataScriptClass();
                    m->CreateItem(*items, idApp, idClasse);
                    m->LoadParamFromDataBase();
                    AjouterNoeud(nClasse, std::move(m));
                    // Counts models, not classes or applications; this is the number
                    // ActualiserLegende displays.
                    ++FCount;
                }
            }
        }
    } catch (...) {
        // After a failed query the tree can hold the part already read. Updates and the flag are
        // restored so that it stays usable, and the error goes on to the caller.
        FTreeData->EndUpdate();
        FChargement = avant;
        throw;
    }
    FTreeData->EndUpdate();
    FTreeData->expandAll();
    // The focus goes to the same model, else to its class, else to the first root. With no
    // application in the database there is no root and nothing is focused. For a deleted model,
    // Locate gives null and its class takes the focus.
    TKvTreeNode *cible = Locate(idFocus);
    if (!cible && !classeFocus.IsEmpty())
        FTreeData->ForEachNode([&](TKvTreeNode *n) {
            const TDataScript *m = ModeleDe(n);
            if (!cible && m->Niveau == DSN_CLASSE && m->IdClass == classeFocus)
                cible = n;
        });
    if (!cible)
        cible = FTreeData->FirstRoot();
    if (cible)
        FTreeData->ShowNode(cible);
    // The rebuilt nodes know nothing of the filter still typed in the box, so it is applied again.
    if (!FedFiltre->text().isEmpty())
        AppliquerFiltre();
    ActualiserLegende();
    FChargement = avant;
    // Repeated here in case the focus did not move during the fill. FNoeudAffiche is then null or
    // the focused node itself, so no save is started.
    TreeDataFocusedNodeChanged(FTreeData->FocusedNode(), nullptr);
}

void TFrKvCollection::Refresh() {
    RemplissageTree();
}

void TFrKvCollection::Actualiser(const TGUID &AId) {
    RemplissageTree();
    // An empty or unknown id leaves the focus where RemplissageTree put it.
    if (TKvTreeNode *n = Locate(AId))
        FTreeData->ShowNode(n);
}

// Finds a model by id; applications and classes are passed over. The walk has no early exit, so
// the test on trouve is what keeps the first match.
TKvTreeNode *TFrKvCollection::Locate(const TGUID &AId) const {
    if (AId.IsEmpty())
        return nullptr;
    TKvTreeNode *trouve = nullptr;
    FTreeData->ForEachNode([&](TKvTreeNode *n) {
        const TDataScript *m = ModeleDe(n);
        if (!trouve && m && m->EstItem() && m->Id == AId)
            trouve = n;
    });
    return trouve;
}

TDataScript *TFrKvCollection::ModeleCourant() const {
    TDataScript *m = ModeleDe(FTreeData->FocusedNode());
    return m && m->EstItem() ? m : nullptr;
}

// Class that receives added models: the focused class, or the parent of a focused model. On an
// application, or with no focus, it is null and adding is refused.
TKvTreeNode *TFrKvCollection::NoeudClasse() const {
    TKvTreeNode *n = FTreeData->FocusedNode();
    const TDataScript *m = ModeleDe(n);
    if (!m)
        return nullptr;
    if (m->Niveau == DSN_CLASSE)
        return n;
    return m->EstItem() ? n->parent() : nullptr;
}

// Models a command applies to: the checked ones, or the focused one when none is retained. A model
// with an empty id is left out. The children of a class are read from last to first, so with A, B
// and C checked in one class the result is C, B, A, and cibles[0] is C.
std::vector<TDataScript *> TFrKvCollection::ItemsCibles() const {
    std::vector<TDataScript *> r;
    FTreeData->ForEachNode([&](TKvTreeNode *n) {
        const TDataScript *m = ModeleDe(n);
        if (!m || m->Niveau != DSN_CLASSE)
            return;
        for (int i = n->childCount() - 1; i >= 0; --i)
            if (TDataScript *c = ModeleDe(n->child(i));
                c && FTreeData->Checked(n->child(i)) && !c->Id.IsEmpty())
                r.push_back(c);
    });
    if (r.empty())
        if (TDataScript *m = ModeleCourant(); m && !m->Id.IsEmpty())
            r.push_back(m);
    return r;
}

// Counts checked models whether or not they have an id, so it can exceed the size of ItemsCibles.
int TFrKvCollection::GetCheckedCount() const {
    int n = 0;
    FTreeData->ForEachNode([&](TKvTreeNode *node) {
        const TDataScript *m = ModeleDe(node);
        n += m && m->EstItem() && FTreeData->Checked(node) ? 1 : 0;
    });
    return n;
}

// Puts a model made elsewhere under the focused class and returns its node. It takes ownership
// even when it refuses: without a class it returns null and the model is destroyed.
TKvTreeNode *TFrKvCollection::AjouterNoeudModele(std::unique_ptr<TDataScript> AModele) {
    TKvTreeNode *classe = NoeudClasse();
    if (!classe || !AModele)
        return nullptr;
    const bool avant = std::exchange(FChargement, true);
    TKvTreeNode *n = AjouterNoeud(classe, std::move(AModele));
    classe->setExpanded(true);
    FChargement = avant;
    return n;
}

QString TFrKvCollection::TitreClasseMinuscules() const {
    return GetDataScriptClass()->GetTitleClass().toLower();
}

void TFrKvCollection::ActualiserLegende() {
    const QString titre = GetDataScriptClass()->GetTitleClass();
    const int coches = GetCheckedCount();
    // With 12 models and 3 checked the heading starts with 12, then the title of the class, then 3
    // in brackets; the bracket is left out when nothing is checked.
    FTreeData->headerItem()->setText(
        0, coches == 0 ? QStringLiteral("%1 %2").arg(FCount).arg(titre)
                       : QStringLiteral("%1 %2   (%3 sélectionnés)").arg(FCount).arg(titre).arg(coches));
}

void TFrKvCollection::AppliquerFiltre() {
    // Both sides are put in upper case by the user's locale, so the search ignores case and finds
    // the text anywhere in the title or the key.
    const QString filtre = QLocale().toUpper(FedFiltre->text());
    FTreeData->Filter([&](TKvTreeNode *n) {
        const TDataScript *m = ModeleDe(n);
        if (filtre.isEmpty())
            return true;
        if (m && m->EstItem())
            return QLocale().toUpper(m->Titre).contains(filtre) || QLocale().toUpper(m->Cle).contains(filtre);
        // A class or an application stays while something under it is visible. This relies on the
        // children being judged before their parent.
        return TKvTreeList::VisibleChildCount(n) > 0;
    });
    FTreeData->expandAll();
}

// ---------------------------------------------------------------------------------------------
// Focus and editors

void TFrKvCollection::TreeDataFocusedNodeChanged(TKvTreeNode *ANode, TKvTreeNode *APrecedent) {
    // SetFocusedNode below calls this method again. The flag makes that inner call do nothing, or
    // it would start another save and another error message.
    if (FRetourFocus)
        return;
    // The save comes before FNoeudAffiche changes, because EnregistrerCourant reads the editors
    // into the model of that node. During a fill nothing is saved.
    if (!FChargement && FNoeudAffiche && ANode != FNoeudAffiche && !EnregistrerCourant()) {
        // The model that could not be saved keeps the focus.
        FRetourFocus = true;
        FTreeData->SetFocusedNode(FNoeudAffiche);
        FRetourFocus = false;
        return;
    }
    Q_UNUSED(APrecedent);
    setUpdatesEnabled(false);
    TDataScript *m = ModeleDe(ANode);
    const bool modele = m && m->EstItem();
    // Null for an application or a class, which have no editors. Handlers that find it null do
    // nothing.
    FNoeudAffiche = modele ? ANode : nullptr;
    FGrpInfoRap->setVisible(modele);
    FbtEditer->setEnabled(modele && !m->Id.IsEmpty());
    // Uses the state just given to the edit button, so this order matters: deletion is possible
    // for a focused model with an id or for checked ones.
    FbtSupprimer->setEnabled(FbtEditer->isEnabled() || GetCheckedCount() > 0);
    FbtAjouter->setEnabled(NoeudClasse() != nullptr);
    if (modele) {
        InfoParams()->SetId(m->Id);
        FItmCatDoc->setVisible(AvecCatFacture() && m->IdClass == ClasseModelesDocuments());
        // FNoeudAffiche already points to the new model while the editors still hold the old one.
        // Without the flag, setting the title would fire its handler, and LireEditeurs would copy
        // the previous model's key and file into this one.
        const bool avant = std::exchange(FChargement, true);
        AfficherModele(*m);
        AfficherParametres(*m);
        AfficherEtiquettesFichier(*m);
        FChargement = avant;
    }
    setUpdatesEnabled(true);
}

// Returns true when nothing had to be saved or the save succeeded, false once the error has been
// shown. Callers stop on false, which keeps the failed model on screen with its edits.
bool TFrKvCollection::EnregistrerCourant() {
    TDataScript *m = ModeleDe(FNoeudAffiche);
    if (!m)
        return true;
    try {
        // The editors are read first: a changed title, key or file raises flgModifie, and
        // LireParametres reads the grid just when that flag is up.
        LireEditeurs(*m);
        LireParametres(*m);
        if (!m->flgModifie)
            return true;
        m->SaveDataItemToDataBase();
        ActualiserNoeud(FNoeudAffiche);
        return true;
    } catch (const std::exception &e) {
        Prompts::ShowError(QStringLiteral("Enregistrement impossible : ") + MessageException(e));
        return false;
    }
}

void TFrKvCollection::AfficherModele(TDataScript &AModele) {
    FDataTitre->setEditText(AModele.Titre);
    FDataCle->setText(AModele.Cle);
    FDataFichier->setText(AModele.Fichier);
    FDescription->setPlainText(AModele.Description);
    FItmDescription->setVisible(!AModele.Description.isEmpty());
    // Reset to the "no category" entry first, so a category missing from the list does not leave
    // the previous model's choice on screen.
    FCBCatFacture->setCurrentIndex(0);
    const int i = FCBCatFacture->findData(GuidToText(AModele.CodeModel));
    if (i >= 0)
        FCBCatFacture->setCurrentIndex(i);
}

void TFrKvCollection::LireEditeurs(TDataScript &AModele) {
    // Compares before it stores, so reading unchanged editors does not mark the model and no
    // needless save follows.
    auto lire = [&](QString &AValeur, const QString &ATexte) {
        if (ATexte != AValeur) {
            AValeur = ATexte;
            AModele.flgModifie = true;
        }
    };
    lire(AModele.Titre, FDataTitre->currentText());
    lire(AModele.Cle, FDataCle->text());
    lire(AModele.Fichier, FDataFichier->text());
}

void TFrKvCollection::AfficherParametres(TDataScript &AModele) {
    std::vector<TFrKvCollectionParams::TLigne> lignes;
    // The cells follow the column order of the grid: id, name, title of the type, title, default
    // value, number of the type.
    for (const TDataParamRap &p : AModele.Param)
        lignes.push_back({GuidToText(p.IdParam), p.Param, TitreCategorieParam(p.TypeParam), p.Titre, p.Valeur,
                          p.TypeParam});
    FParams->Remplir(std::move(lignes));
}

void TFrKvCollection::LireParametres(TDataScript &AModele) {
    // On an unmodified model the parameters stay as loaded. On a modified one the list is rebuilt
    // entirely from the grid, and the id in the hidden CODE column is not read back.
    if (!AModele.flgModifie)
        return;
    // Brings the cell still being edited into the rows before they are read.
    FTable->CommitEdit();
    std::vector<TDataParamRap> params;
    for (const auto &l : FParams->Lignes()) {
        const QString nom = l[colPARAM].toString().trimmed();
        // Appended rows that never got a name disappear here.
        if (nom.isEmpty())
            continue;
        TDataParamRap p;
        bool ok = false;
        p.TypeParam = l[colINDEX].toString().toInt(&ok);
        // A row whose type was never chosen has a null INDEX, which converts to no number and
        // counts as type 0.
        if (!ok)
            p.TypeParam = 0;
        p.Param = nom;
        p.Titre = l[colTITRE].toString();
        p.Valeur = l[colVALEUR].toString();
        params.push_back(p);
    }
    AModele.Param = std::move(params);
}

void TFrKvCollection::AfficherEtiquettesFichier(const TDataScript &AModele) {
    QFont f = FLbrep->font();
    // The labels are shared by the models, so the bold left by the previous one is removed before
    // the newer side, disk or database, is marked.
    f.setBold(false);
    FLbrep->setFont(f);
    FLbBdd->setFont(f);
    FLbrep->setText(AModele.FileDate > 0 ? CollectionDate(AModele.FileDate) : QStringLiteral("Inexistant"));
    FLbBdd->setText(AModele.BlobSize < 1 ? QStringLiteral("Inexistant") : CollectionDate(AModele.BlobDate));
    f.setBold(true);
    if (AModele.CodeExistanceFichier == FSC_FILENEWER)
        FLbrep->setFont(f);
    else if (AModele.CodeExistanceFichier == FSC_BLOBNEWER)
        FLbBdd->setFont(f);
    FGrpFichier->setTitle(QFileInfo(AModele.Fichier).fileName());
}

void TFrKvCollection::MarquerModifie() {
    // Ignored while FChargement is up, so a caller that raises the flag itself must call this
    // first, as ParamModifie does.
    if (TDataScript *m = ModeleDe(FNoeudAffiche); m && !FChargement)
        m->flgModifie = true;
}

void TFrKvCollection::CleModifiee() {
    TDataScript *m = ModeleDe(FNoeudAffiche);
    // editingFinished also comes when the editor just loses the focus; an unchanged key needs no
    // check and no warning.
    if (FChargement || !m || FDataCle->text() == m->Cle)
        return;
    Commande([&] {
        m->FAutoCle = false;
        const QString cle = FDataCle->text();
        // A blank or already used key is replaced by the next number, so the text that reaches the
        // model below is the typed key when accepted, or the proposal.
        if (cle.trimmed().isEmpty() || m->CleExiste(cle)) {
            Prompts::ShowWarning(QStringLiteral(
                "Attention ! La clé existe déjà ou est vide.\nLe prochain numéro libre est proposé."));
            const bool avant = std::exchange(FChargement, true);
            FDataCle->setText(m->GetLastNumCle());
            FChargement = avant;
            m->FAutoCle = true;
        }
        LireEditeurs(*m);
        ActualiserNoeud(FNoeudAffiche);
    });
}

void TFrKvCollection::FichierModifie() {
    TDataScript *m = ModeleDe(FNoeudAffiche);
    if (FChargement || !m || FDataFichier->text() == m->Fichier)
        return;
    // Stores the new path first, because the steps below work from m->Fichier. It also marks the
    // model as changed.
    LireEditeurs(*m);
    m->ActualiserEtatFichier();
    // The parameters are read again just when the file has content. A path to a missing file
    // therefore keeps the present parameters and description.
    if (m->FileSize > 0) {
        m->RetreiveParamDataFromFile(m->Fichier, false);
        const bool avant = std::exchange(FChargement, true);
        AfficherParametres(*m);
        FDescription->setPlainText(m->Description);
        FItmDescription->setVisible(!m->Description.isEmpty());
        FChargement = avant;
    }
    AfficherEtiquettesFichier(*m);
    ActualiserNoeud(FNoeudAffiche);
}

void TFrKvCollection::RelireParametresFichier() {
    TDataScript *m = ModeleDe(FNoeudAffiche);
    if (!m)
        return;
    LireEditeurs(*m);
    m->RetreiveParamDataFromFile(m->Fichier, false);
    // LireEditeurs does not look at the parameters. Without this mark a reread that leaves title,
    // key and file alone would not be saved.
    m->flgModifie = true;
    const bool avant = std::exchange(FChargement, true);
    AfficherParametres(*m);
    FDescription->setPlainText(m->Description);
    FItmDescription->setVisible(!m->Description.isEmpty());
    FChargement = avant;
}

void TFrKvCollection::ParamModifie(TGridColumn *AColumn, int ARecord) {
    if (FChargement || !AColumn)
        return;
    // Must come before the flag is raised below, since MarquerModifie does nothing while
    // FChargement is up.
    MarquerModifie();
    auto valeur = [&](int AItem) { return FParams->GetValue(ARecord, AItem).toString(); };
    const bool avant = std::exchange(FChargement, true);
    if (AColumn->Index() == colPARAM) {
        // Names are kept in upper case, whatever the user typed.
        const QString nom = valeur(colPARAM).toUpper();
        FParams->SetValue(ARecord, colPARAM, nom);
        QString titre, defaut;
        int type = 0;
        if (!nom.trimmed().isEmpty() && ProposerParam(nom.trimmed(), &FHistorique, titre, defaut, type)) {
            // The proposed type replaces the present one, but the title and default value are
            // filled just when empty, so what the user wrote stays.
            FParams->SetValue(ARecord, colINDEX, type);
            FParams->SetValue(ARecord, colTYPEX, TitreCategorieParam(type));
            if (valeur(colTITRE).isEmpty())
                FParams->SetValue(ARecord, colTITRE, titre);
            if (valeur(colVALEUR).isEmpty())
                FParams->SetValue(ARecord, colVALEUR, defaut);
        }
    } else if (AColumn->Index() == colTYPEX) {
        // The position in the list gives the entry of CategoriesParam(). Choosing the third title
        // gives i = 2, and INDEX receives the idx of that entry, which need not be 2. A text
        // outside the list gives -1 and changes nothing.
        const int i = AColumn->Properties().Items.indexOf(valeur(colTYPEX));
        if (i >= 0) {
            const TCategorieParam &c = CategoriesParam()[size_t(i)];
            FParams->SetValue(ARecord, colINDEX, c.idx);
            if (valeur(colTITRE).isEmpty())
                FParams->SetValue(ARecord, colTITRE, c.titre);
        }
    }
    FChargement = avant;
    // One refresh for the whole row, as SetValue sends none.
    FParams->ValuesChanged();
}

// Runs when the focus enters or leaves the grid. The page's shortcuts are off inside it and come
// back on leaving.
void TFrKvCollection::EntreeGrille(bool AEntree) {
    FDansGrille = AEntree;
    if (!AEntree) {
        ActiverRaccourcis();
        return;
    }
    // The suggested names and the history used by ParamModifie are read again at each entry. The
    // command boundary means that a failed read still lets the shortcuts be turned off below.
    Commande([this] {
        THistoriqueParams noms;
        GetDataScriptClass()->LireHistoriqueParams(noms, false);
        FTable->Columns(colPARAM)->Properties().Items = noms.Lignes;
        FHistorique.Clear();
        GetDataScriptClass()->LireHistoriqueParams(FHistorique, true);
    });
    DesactiverRaccourcis();
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFrKvCollection::ActualiserMenu() {
    const bool cibles = !ItemsCibles().empty();
    FActions[0]->setEnabled(NoeudClasse() != nullptr);
    FActions[1]->setEnabled(ModeleCourant() && !ModeleCourant()->Id.IsEmpty());
    // Entries 2 to 8, from the deletion to the refresh of parameters, act on ItemsCibles. The two
    // selection entries, 9 and 10, stay enabled.
    for (int i = 2; i <= 8; ++i)
        FActions[size_t(i)]->setEnabled(cibles);
}

void TFrKvCollection::AjouterDepuisFichiers() {
    TKvTreeNode *classe = NoeudClasse();
    // The shown model is saved first, because the focus moves to the last added model at the end.
    if (!classe || !EnregistrerCourant())
        return;
    QStringList fichiers;
    if (!ChoisirFichiersModeles(CollectionDossierDe(FDataFichier->text()), fichiers))
        return;
    const TDataScript *c = ModeleDe(classe);
    const TGUID idApp = c->IdAppli, idClasse = c->IdClass;
    TKvTreeNode *dernier = nullptr;
    const bool avant = std::exchange(FChargement, true);
    FTreeData->BeginUpdate();
    try {
        for (const QString &f : fichiers) {
            auto m = GetDataScriptClass();
            m->CreateNouveau(idApp, idClasse);
            m->Fichier = f;
            m->ActualiserEtatFichier();
            if (m->FileSize > 0)
                m->RetreiveParamDataFromFile(f, true);
            // Used when reading the file gave no title. completeBaseName removes just the last
            // suffix: "facture.v2.abc" gives "facture.v2".
            if (m->Titre.isEmpty())
                m->Titre = QFileInfo(f).completeBaseName();
            m->Cle = m->GetLastNumCle();
            // Each model is saved before the next file is handled, so its key is already recorded
            // when the next number is asked for. The content of the file follows the record.
            m->SaveDataItemToDataBase();
            if (m->FileSize > 0)
                m->SaveFileToStream();
            dernier = AjouterNoeud(classe, std::move(m));
            ++FCount;
        }
    } catch (...) {
        // Models handled before the error stay in the tree and in FCount, hence the new heading
        // before the exception goes on.
        FTreeData->EndUpdate();
        FChargement = avant;
        ActualiserLegende();
        throw;
    }
    FTreeData->EndUpdate();
    // Lowered before ShowNode, so that the focus change behaves like one made by the user.
    FChargement = avant;
    if (dernier)
        FTreeData->ShowNode(dernier);
    ActualiserLegende();
}

void TFrKvCollection::EditerCourant() {
    if (!ModeleCourant() || !EnregistrerCourant())
        return;
    EditerModele();
}

void TFrKvCollection::SupprimerModeles() {
    const std::vector<TDataScript *> cibles = ItemsCibles();
    if (cibles.empty())
        return;
    // With one target the question names it; title and file go into a single arg call, so a "%2"
    // inside the title is not taken for the place of the file.
    const QString question = cibles.size() == 1
                                 ? QStringLiteral("Voulez-vous supprimer « %1 » ?\nFichier : %2")
                                       .arg(cibles[0]->Titre, cibles[0]->Fichier)
                                 : QStringLiteral("Voulez-vous supprimer les %1 %2 sélectionnés ?")
                                       .arg(cibles.size())
                                       .arg(TitreClasseMinuscules());
    if (Prompts::Ask(TPromptKind::Warning, question, pbYesNo) != TPromptResult::Yes)
        return;
    for (TDataScript *m : cibles)
        m->DeleteDataItemFromSql();
    if (TDataScript *m = ModeleDe(FNoeudAffiche))
        m->flgModifie = false;
    // Nothing is saved back: the shown model is gone.
    FNoeudAffiche = nullptr;
    RemplissageTree();
}

void TFrKvCollection::CopierFichierDansBase() {
    if (!EnregistrerCourant())
        return;
    QStringList introuvables;
    // Three states: -1 not asked, 0 refused, 1 accepted. The question comes at most once, at the
    // first model that already has content. A refusal skips such models, while those without
    // content are still copied.
    int remplacer = -1; // not asked yet
    for (TDataScript *m : ItemsCibles()) {
        // Missing files are gathered and shown in one message at the end, so one of them does not
        // stop the others.
        if (!QFileInfo(m->Fichier).isFile() || m->Fichier.isEmpty()) {
            introuvables << m->Fichier;
            continue;
        }
        if (m->BlobSize > 0) {
            if (remplacer < 0)
                remplacer =
                    Prompts::Confirm(QStringLiteral("Le contenu déjà présent dans la base sera remplacé par "
                                                    "celui du fichier. Continuer ?")) == TPromptResult::Yes;
            if (!remplacer)
                continue;
        }
        m->SaveFileToStream();
    }
    if (!introuvables.isEmpty())
        Prompts::ShowWarning(QStringLiteral("Ces fichiers sont introuvables :\n") +
                             introuvables.join(QLatin1Char('\n')));
    RemplissageTree();
}

void TFrKvCollection::RetirerContenuBase() {
    if (!EnregistrerCourant())
        return;
    // Taken after the save above; the pointers stay good until RemplissageTree at the end.
    const std::vector<TDataScript *> cibles = ItemsCibles();
    if (cibles.empty())
        return;
    if (Prompts::Ask(
            TPromptKind::Warning,
            QStringLiteral("Voulez-vous retirer le contenu de %1 %2 de la base de données ?\nLes modèles "
                           "sans fichier sur disque deviendront vides.")
                .arg(cibles.size())
                .arg(TitreClasseMinuscules()),
            pbYesNo) != TPromptResult::Yes)
        return;
    for (TDataScript *m : cibles)
        m->DeleteContenu();
    RemplissageTree();
}

void TFrKvCollection::CopierVersDossier(bool ADeplacer) {
    if (!EnregistrerCourant())
        return;
    const std::vector<TDataScript *> cibles = ItemsCibles();
    if (cibles.empty())
        return;
    QString destination, dossier;
    // One model lets the user choose the full file name; several ask for a folder, and each keeps
    // its own file name.
    if (cibles.size() == 1) {
        destination = cibles[0]->Fichier;
        if (!ChoisirFichierDestination(destination))
            return;
    } else {
        dossier = CollectionDossierDe(cibles[0]->Fichier);
        if (!ChoisirDossierModeles(QStringLiteral("Veuillez sélectionner le dossier de destination :"),
                                   dossier))
            return;
    }
    int remplacer = -1;
    for (TDataScript *m : cibles) {
        // What is written comes from the content held in the database, so a model without any is
        // skipped.
        if (m->BlobSize < 1)
            continue;
        // With several targets, folder "/x" and file "/r/a.b" give "/x/a.b".
        const QString cible =
            cibles.size() == 1 ? destination : QDir(dossier).filePath(QFileInfo(m->Fichier).fileName());
        // A target equal to the model's own path, case aside, is not a conflict and raises no
        // question.
        if (QFileInfo::exists(cible) && cible.compare(m->Fichier, Qt::CaseInsensitive) != 0) {
            if (remplacer < 0)
                remplacer =
                    Prompts::Confirm(QStringLiteral("Des fichiers existent déjà dans la destination. Les "
                                                    "remplacer ?")) == TPromptResult::Yes;
            if (!remplacer)
                continue;
        }
        m->SaveBlobToFileName(cible, ADeplacer);
        m->SaveDataItemToDataBase();
    }
    RemplissageTree();
}

void TFrKvCollection::ChangerDossier() {
    if (!EnregistrerCourant())
        return;
    const std::vector<TDataScript *> cibles = ItemsCibles();
    if (cibles.empty())
        return;
    QString dossier = CollectionDossierDe(cibles[0]->Fichier);
    if (!ChoisirDossierModeles(QStringLiteral("Nouveau dossier des fichiers :"), dossier))
        return;
    for (TDataScript *m : cibles) {
        // Changes the recorded folder and keeps the file name; no file is copied or moved in this
        // method. The state of the file is then read again for the new path.
        m->Fichier = QDir(dossier).filePath(QFileInfo(m->Fichier).fileName());
        m->ActualiserEtatFichier();
        m->flgModifie = true;
        m->SaveDataItemToDataBase();
    }
    RemplissageTree();
}

void TFrKvCollection::ActualiserParametres() {
    if (!EnregistrerCourant())
        return;
    for (TDataScript *m : ItemsCibles()) {
        m->RetreiveParamDataFromFile(QString(), false);
        // Marked by hand, since no editor was touched. Unlike RelireParametresFichier, this
        // command handles all the targets and saves them at once.
        m->flgModifie = true;
        m->SaveDataItemToDataBase();
    }
    RemplissageTree();
}

void TFrKvCollection::ToutSelectionner(bool ACocher) {
    const bool avant = std::exchange(FChargement, true);
    FTreeData->BeginUpdate();
    FTreeData->ForEachNode([&](TKvTreeNode *n) {
        // Under a filter, the hidden models are unchecked even by "select all", so a command that
        // follows does not act on models the user cannot see.
        if (const TDataScript *m = ModeleDe(n); m && m->EstItem())
            FTreeData->SetChecked(n, ACocher && !n->isHidden());
    });
    FTreeData->EndUpdate();
    FChargement = avant;
    ActualiserLegende();
    // Same rule as in TreeDataFocusedNodeChanged; needed here because the flag kept the check
    // events from doing any work.
    FbtSupprimer->setEnabled(FbtEditer->isEnabled() || GetCheckedCount() > 0);
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

bool TFrKvCollection::DebutGlisser(TKvTreeNode *ANode) {
    // Cleared first, so a refused drag leaves no earlier source behind for AccepterCible.
    FDragData = nullptr;
    TDataScript *m = ModeleDe(ANode);
    // Applications cannot be dragged, nor anything in the picker. The shown model is saved because
    // a drop ends by rebuilding the tree.
    if (FModeChoix || !m || m->Niveau == DSN_APPLICATION || !EnregistrerCourant())
        return false;
    FDragData = m;
    return true;
}

bool TFrKvCollection::AccepterCible(TKvTreeNode *ACible) const {
    const TDataScript *c = ModeleDe(ACible);
    if (!FDragData || !c)
        return false;
    // A model may be dropped on a class or on another model, which stands for its class. A class
    // goes on an application and nowhere else.
    if (FDragData->EstItem())
        return c->Niveau == DSN_CLASSE || c->EstItem();
    return FDragData->Niveau == DSN_CLASSE && c->Niveau == DSN_APPLICATION;
}

void TFrKvCollection::Deposer(TKvTreeNode *ACible) {
    TDataScript *source = FDragData;
    const TDataScript *c = ModeleDe(ACible);
    if (!source || !c)
        return;
    if (source->EstItem()) {
        const TGUID idApp = c->IdAppli, idClasse = c->IdClass;
        // The models moved are those of ItemsCibles, that is the checked ones or else the focused
        // one. Those already in the target class are left alone.
        for (TDataScript *m : ItemsCibles()) {
            if (m->IdClass == idClasse)
                continue;
            m->IdAppli = idApp;
            m->IdClass = idClasse;
            m->flgModifie = true;
            m->SaveDataItemToDataBase();
        }
    } else {
        // A class dropped on its own application changes nothing, so neither the write nor the
        // rebuild is done.
        if (source->IdAppli == c->IdAppli)
            return;
        source->IdAppli = c->IdAppli;
        source->UpdateClasse();
    }
    FDragData = nullptr;
    RemplissageTree();
}

// ---------------------------------------------------------------------------------------------
// Validation, closing, picker

void TFrKvCollection::BoutonOk() {
    // flgError reports a failed save to whoever opened the page.
    InfoParams()->flgError = !EnregistrerCourant();
}

void TFrKvCollection::BoutonCancel(TCloseAction &Action) {
    // Closing saves as well, so it does not undo the edits. When the save fails the page stays
    // open.
    const bool ok = EnregistrerCourant();
    InfoParams()->flgError = !ok;
    Action = ok ? caFree : caNone;
}

void TFrKvCollection::ModeChoix() {
    // Turns the page into a read-only picker; no code here switches it back. The flag itself
    // blocks dragging and the pop-up menu, and the lines below close the editors and buttons.
    FModeChoix = true;
    FbtEditer->setText(QStringLiteral("Exécuter"));
    FbtEditer->setToolTip(QStringLiteral("Exécuter le modèle sélectionné"));
    FbtAjouter->setVisible(false);
    FbtSupprimer->setVisible(false);
    FbtActions->setVisible(false);
    FTreeData->setContextMenuPolicy(Qt::NoContextMenu);
    FTreeData->SetAutoDrag(false);
    FDataTitre->setEnabled(false);
    FDataCle->setReadOnly(true);
    FbtNouvelleCle->setVisible(false);
    FDataFichier->setReadOnly(true);
    FbtFichier->setVisible(false);
    FbtParametres->setVisible(false);
    FCBCatFacture->setEnabled(false);
    // The source refuses appending and deleting through CanAppendDelete, in addition to the
    // options of the table below.
    FParams->FModifiable = false;
    FTable->OptionsData().Editing = false;
    FTable->OptionsData().Appending = false;
    FTable->OptionsData().Deleting = false;
    FTable->Navigator().Visible = false;
    FTable->OptionsChanged();
}

// ---------------------------------------------------------------------------------------------
// Dialogs

bool TFrKvCollection::ChoisirFichiersModeles(const QString &ADossier, QStringList &AFichiers) {
    QFileDialog d(this);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFiles);
    d.setNameFilter(CollectionFiltreQt(GetDataScriptClass()->GetFiltreFichier()));
    if (!ADossier.isEmpty())
        d.setDirectory(ADossier);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return false;
    // Written on acceptance alone; a cancelled dialog leaves the caller's list untouched.
    AFichiers = d.selectedFiles();
    return true;
}

bool TFrKvCollection::ChoisirFichierModele(QString &AChemin) {
    // AChemin serves both ways: it carries the present path in and the chosen one out.
    return Prompts::ChoisirFichierOuvrir(
        QString(), CollectionFiltreQt(GetDataScriptClass()->GetFiltreFichier()), AChemin);
}

bool TFrKvCollection::ChoisirFichierDestination(QString &AChemin) {
    return Prompts::ChoisirFichierEnregistrer(
        QString(), CollectionFiltreQt(GetDataScriptClass()->GetFiltreFichier()), AChemin);
}

bool TFrKvCollection::ChoisirDossierModeles(const QString &ATitre, QString &ADossier) {
    const QString choisi =
        QFileDialog::getExistingDirectory(this, ATitre, ADossier, QFileDialog::ShowDirsOnly);
    // Cancelling returns an empty text, and ADossier then keeps its value.
    if (choisi.isEmpty())
        return false;
    ADossier = choisi;
    return true;
}
