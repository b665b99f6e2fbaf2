/*
 * Edits an import script in a grid, one row per field, with a detail pane beside it for the
 * focused or selected rows. The grid source holds the working copy: Charge fills it from the
 * importer, edits in a cell or in the pane are carried to the other side, and EcrireImporter
 * writes the rows back when the user saves or confirms. FCountDataChg marks changes made by the
 * code itself, so that the two sides do not answer each other endlessly. Roles travel as a string
 * of 0 and 1, one character per role. Table and column names are read from the database on first
 * need and then cached.
 */
#include "exchange/Kv7ImporterCsvEditor.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "exchange/Kv7ImporterCsv.h"
#include "exchange/Kv7ImporterCsvScript.h"
#include "kit/Kv7SynEdit.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/editors/CheckListBox.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"

#include <Qsci/qscilexersql.h>
#include <QtCore/QFileInfo>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

namespace {

// The four name tables follow the bit order of the role set, so an index here is both a character
// position in a mode string and a role number. Reordering one of them would attach labels to the
// wrong roles.
const char *const EdNomsRoles[] = {"Insertion", "Modification", "Localiser", "InserModif", "Clée", "Proc"};
const char *const EdCourtsRoles[] = {"Inserer", "Modifier", "Locate", "InserModif", "Clée", "Proc"};
// The two shorter tables stop before the sixth role, Proc: neither the detail pane nor the column
// dialog offers it. It is given by GenererColonnes or in the mode cell's drop-down.
const char *const EdDetailRoles[] = {"Inserer", "Modifier", "Localiser", "InsModifier", "Clée"};
const char *const EdChoixRoles[] = {"Inserer", "Modifier", "Localiser", "InsUpd", "Clée"};
constexpr int EdNbDetail = 5;

QString EdFiltrePim() {
    return QStringLiteral("Fichier paramètres importation des données (*.pim);;Tous (*.*)");
}

// Table and column names are compared without regard to case, so Client and CLIENT name the same
// table throughout the window.
bool EdEgal(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A choice that asks for its items the first time it opens.
class EdChoix : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> AvantOuverture;
    // The items have to be in place before the base class opens the list, because it builds and
    // sizes the popup from the items it finds at that moment.
    void showPopup() override {
        TraiterAction([&] {
            if (AvantOuverture)
                AvantOuverture();
        });
        QComboBox::showPopup();
    }
};

// The grid's rows; a change the user makes is told to the window.
class EdSource : public TGridMemorySource {
public:
    using TGridMemorySource::TGridMemorySource;
    std::function<void(int ARow, int ACol)> OnModifie;
    void SetValue(int recordIndex, int itemIndex, const QVariant &value) override {
        // The old value is compared before the store, since afterwards both would be equal. The
        // listener is called after it, so that it reads the new value when it looks at the row.
        // Writing an equal value is stored without notice.
        const bool change = GetValue(recordIndex, itemIndex) != value;
        TGridMemorySource::SetValue(recordIndex, itemIndex, value);
        if (change && OnModifie)
            OnModifie(recordIndex, itemIndex);
    }
};

// The mode cell's editor: the six roles in a drop-down of check boxes.
class EdModeCombo : public QComboBox {
public:
    explicit EdModeCombo(QWidget *AParent) : QComboBox(AParent) {
        // Row i of this model stands for role i. SetMode, Mode and the toggle below all rely on
        // this type and order of the model.
        auto *m = new QStandardItemModel(this);
        for (const char *n : EdNomsRoles) {
            auto *it = new QStandardItem(QString::fromUtf8(n));
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
            m->appendRow(it);
        }
        setModel(m);
        // Picking an entry toggles its box instead of choosing it. The combo box has by then put
        // the entry's own text in its line edit, so Afficher must run afterwards to show the list
        // of checked roles again.
        connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
            QStandardItem *it = static_cast<QStandardItemModel *>(model())->item(i);
            it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            Afficher();
        });
        // An editable combo box can show a text that is none of its items, here several roles
        // joined by commas. Read-only keeps the user from typing into it. Afficher needs the line
        // edit this call creates, so it cannot run earlier.
        setEditable(true);
        lineEdit()->setReadOnly(true);
    }
    void SetMode(const QString &AMode) {
        auto *m = static_cast<QStandardItemModel *>(model());
        // A string shorter than the list leaves the remaining boxes unchecked, and any character
        // other than 1 counts as unchecked. "01" checks Modification alone.
        for (int i = 0; i < m->rowCount(); ++i)
            m->item(i)->setCheckState(i < AMode.size() && AMode[i] == u'1' ? Qt::Checked : Qt::Unchecked);
        Afficher();
    }
    // Gives back a string of six characters, one per model row, whatever the length of the string
    // SetMode received.
    QString Mode() const {
        auto *m = static_cast<QStandardItemModel *>(model());
        QString s;
        for (int i = 0; i < m->rowCount(); ++i)
            s += m->item(i)->checkState() == Qt::Checked ? u'1' : u'0';
        return s;
    }
    void Afficher() { lineEdit()->setText(ImporterCsvEditeur::TexteMode(Mode())); }
};

// "Choix des Champs pour …": the roles to give and the columns to add.
class EdChoixChamps : public QDialog {
public:
    // Builds the dialog with the columns all checked and the roles all unchecked, so the user
    // removes columns and has to pick at least one role. The caller reads both lists through the
    // public members after exec.
    EdChoixChamps(QWidget *AOwner, const QString &ATable, const QStringList &AColonnes) : QDialog(AOwner) {
        setObjectName(QStringLiteral("FoChoixChamps"));
        setWindowTitle(QStringLiteral("Choix des Champs pour ") + ATable);
        setSizeGripEnabled(true);
        auto *l = new QVBoxLayout(this);
        auto *listes = new QHBoxLayout;
        Roles = new TKvCheckListBox(this);
        Roles->setObjectName(QStringLiteral("lstRoles"));
        for (const char *r : EdChoixRoles)
            Roles->AddItem(QString::fromUtf8(r));
        Champs = new TKvCheckListBox(this);
        Champs->setObjectName(QStringLiteral("lstChamps"));
        for (const QString &c : AColonnes)
            Champs->AddItem(c);
        Champs->CheckAll(true);
        listes->addWidget(Roles, 1);
        listes->addWidget(Champs, 2);
        l->addLayout(listes);
        auto *b = new QHBoxLayout;
        auto bouton = [&](const QString &ACaption, const char *ANom) {
            auto *p = new QPushButton(ACaption, this);
            p->setObjectName(QLatin1String(ANom));
            b->addWidget(p);
            return p;
        };
        connect(bouton(QStringLiteral("Sel tous"), "btSelTous"), &QPushButton::clicked, this,
                [this] { Champs->CheckAll(true); });
        connect(bouton(QStringLiteral("Désel tous"), "btDeselTous"), &QPushButton::clicked, this,
                [this] { Champs->CheckAll(false); });
        b->addStretch();
        connect(bouton(QStringLiteral("Annuler"), "btAnnuler"), &QPushButton::clicked, this,
                &QDialog::reject);
        QPushButton *ok = bouton(QStringLiteral("Ok"), "btOk");
        // Enter confirms the dialog, as Ok is the default button; Annuler goes through reject,
        // which the caller treats as no change.
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        l->addLayout(b);
        resize(460, 420);
    }
    TKvCheckListBox *Roles;
    TKvCheckListBox *Champs;
};

} // namespace

// ---------------------------------------------------------------------------------------------

namespace ImporterCsvEditeur {

// Writes bit r of the set as character r. A set holding the first and fifth roles, 1 + 16 = 17,
// becomes "100010". The result has six characters, even for an empty set.
QString ModeDepuisRoles(TUpdateKInds AKinds) {
    QString s;
    for (int r = 0; r < 6; ++r)
        s += AUnRole(AKinds, TUpdateKInd(r)) ? u'1' : u'0';
    return s;
}

// The inverse of ModeDepuisRoles: "100010" gives 1 | 16 = 17. Missing characters and characters
// after the sixth are ignored, and the 2 that stands for a grey box counts as no role. An empty
// string gives the empty set, which callers test as 0.
TUpdateKInds RolesDepuisMode(const QString &AMode) {
    TUpdateKInds k = 0;
    for (int r = 0; r < 6 && r < AMode.size(); ++r)
        if (AMode[r] == u'1')
            k |= 1u << unsigned(r);
    return k;
}

// Turns a mode string into the text shown in the grid and in the mode editor: "100010" reads
// "Inserer,Clée". A mode without a role gives an empty text.
QString TexteMode(const QString &AMode) {
    QStringList l;
    for (int r = 0; r < 6 && r < AMode.size(); ++r)
        if (AMode[r] == u'1')
            l << QString::fromUtf8(EdCourtsRoles[r]);
    return l.join(u',');
}

// Builds the lookup that turns a sheet value into the id of a referenced row: mode "100000", table
// client and column code give "select id from client where code = :ref". The answer is blank when
// the mode has no role or when the table or column is missing. It is also blank for a locate
// field, whose reference names the column receiving the found code rather than a column to search.
QString SqlDeReference(const QString &AMode, const QString &ARefTable, const QString &ARefChamp) {
    const TUpdateKInds k = RolesDepuisMode(AMode);
    if (k == 0 || ARefTable.isEmpty() || ARefChamp.isEmpty() || AUnRole(k, Upd_Locate))
        return QString();
    return QStringLiteral("select id from ") + ARefTable + QStringLiteral(" where ") + ARefChamp +
           QStringLiteral(" = :ref");
}

// Asks one question with radio buttons and answers the index of the chosen option, or -1 when the
// dialog is cancelled. Callers compare the index with the order of their own option list, so the
// texts and the tests must change together.
int ChoisirOption(QWidget *AOwner, const QString &ACaption, const QString &ATexte,
                  const QStringList &AOptions) {
    QDialog dlg(AOwner);
    dlg.setObjectName(QStringLiteral("FoChoixOption"));
    dlg.setWindowTitle(ACaption);
    dlg.setSizeGripEnabled(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(dlg.font().pointSize());
    dlg.setFont(f);
    auto *l = new QVBoxLayout(&dlg);
    auto *texte = new QLabel(ATexte, &dlg);
    texte->setWordWrap(true);
    l->addWidget(texte);
    auto *groupe = new QButtonGroup(&dlg);
    for (int i = 0; i < AOptions.size(); ++i) {
        auto *rb = new QRadioButton(AOptions[i], &dlg);
        rb->setObjectName(QStringLiteral("rbOption%1").arg(i));
        // The first option starts checked, so confirming without a click answers 0. The button's
        // id in the group is its index, which is what checkedId returns at the end.
        rb->setChecked(i == 0);
        groupe->addButton(rb, i);
        l->addWidget(rb);
    }
    l->addStretch();
    auto *b = new QHBoxLayout;
    b->addStretch();
    auto *annuler = new QPushButton(QStringLiteral("Annuler"), &dlg);
    annuler->setObjectName(QStringLiteral("btAnnuler"));
    auto *ok = new QPushButton(QStringLiteral("Ok"), &dlg);
    ok->setObjectName(QStringLiteral("btOk"));
    ok->setDefault(true);
    b->addWidget(annuler);
    b->addWidget(ok);
    l->addLayout(b);
    QObject::connect(annuler, &QPushButton::clicked, &dlg, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    dlg.resize(410, 350);
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        // The rectangle starts at the origin with the dialog's size and is then centred on the
        // usable screen area; its top left corner gives the position.
        QRect r(QPoint(), dlg.size());
        r.moveCenter(s->availableGeometry().center());
        dlg.move(r.topLeft());
    }
    if (dlg.exec() != QDialog::Accepted)
        return -1;
    return groupe->checkedId();
}

} // namespace ImporterCsvEditeur

using namespace ImporterCsvEditeur;

// The columns of one table, read the first time they are needed.
class TFoKv7ImporterCsvEditor::TInfoTable {
public:
    // TableName keeps the spelling of the first request, while the cache that holds this object is
    // keyed by the lower-case name. Fields lists the columns in their order in the table.
    QString TableName;
    QStringList Fields;
};

// ---------------------------------------------------------------------------------------------

TFoKv7ImporterCsvEditor::TFoKv7ImporterCsvEditor(QWidget *AOwner) : QDialog(AOwner) {
    // Builds the grid pane, the script editor and the detail pane, and connects them last. No
    // importer is attached yet and no query runs here: SetImporterCsv fills the window, and the
    // lists of tables and columns wait for their first use.
    setObjectName(QStringLiteral("FoKv7ImporterCsvEditor"));
    setWindowTitle(QStringLiteral("Propriétés Importer csv Editor"));
    setSizeGripEnabled(true);
    auto *racine = new QVBoxLayout(this);
    auto *split = new QSplitter(Qt::Horizontal, this);
    racine->addWidget(split, 1);

    // Script pane with the grid.
    auto *gauche = new QWidget(split);
    auto *lg = new QVBoxLayout(gauche);
    lg->setContentsMargins(0, 0, 0, 0);
    auto *entete = new QFormLayout;
    FedTitre = new QLineEdit(gauche);
    FedTitre->setObjectName(QStringLiteral("edTitre"));
    entete->addRow(QStringLiteral("Titre"), FedTitre);
    auto *tables = new QHBoxLayout;
    auto *cbTables = new EdChoix(gauche);
    FcbTables = cbTables;
    FcbTables->setObjectName(QStringLiteral("cbTables"));
    FcbTables->setMinimumWidth(260);
    // The list of tables is read when the user first opens the choice, so the window itself opens
    // without a database access. The returned list is not needed here, because TablesConnues fills
    // both table choices itself.
    cbTables->AvantOuverture = [this] { TablesConnues(); };
    FbtAjouter = new QPushButton(QStringLiteral("Ajouter"), gauche);
    FbtAjouter->setObjectName(QStringLiteral("btAjouter"));
    FbtAjouter->setToolTip(QStringLiteral("Ajouter dles champs de la table sélectionnée"));
    FbtEffacer = new QPushButton(QStringLiteral("Effacer"), gauche);
    FbtEffacer->setObjectName(QStringLiteral("btEffacer"));
    FbtEffacer->setToolTip(QStringLiteral("Effaceer tous le éléments de la grille"));
    tables->addWidget(FcbTables, 1);
    tables->addWidget(FbtAjouter);
    tables->addWidget(FbtEffacer);
    entete->addRow(QStringLiteral("Tables"), tables);
    lg->addLayout(entete);

    // The source is created as an EdSource though the member has a more general type. The casts in
    // the wiring, in AjouterLigne and in the destructor depend on this.
    FSource = new EdSource(this);
    FGrille = new TGridTableView(gauche);
    FGrille->setObjectName(QStringLiteral("view"));
    FGrille->DataController()->SetCustomDataSource(FSource);
    // Captions and widths are listed in the order of the column constants, as are the value arrays
    // in Charge and AjouterLigne. A new or moved column has to be changed in all of them.
    const char *titres[] = {"Mode",       "Table",       "Champs",    "Titre",
                            "Réf. Table", "Réf. champs", "Catégorie", "Requette sql"};
    const int largeurs[] = {130, 110, 120, 130, 110, 110, 70, 220};
    for (int i = 0; i < colCount; ++i) {
        TGridColumn *c = FGrille->CreateColumn();
        c->SetCaption(QString::fromUtf8(titres[i]));
        c->SetWidth(largeurs[i]);
        c->SetValueType(i == colCategorie ? TGridValueType::Boolean : TGridValueType::String);
    }
    TGridColumn *mode = FGrille->Columns(colMode);
    // The mode cell stores the string of 0 and 1. The custom editor turns it into check boxes and
    // back, and OnGetDisplayText replaces it by role names on display, so the stored value keeps
    // its form.
    mode->SetEditorKind(TGridEditorKind::Custom);
    mode->Properties().CreateEditor = [](TGridColumn *, QWidget *p) -> QWidget * {
        return new EdModeCombo(p);
    };
    mode->Properties().SetEditorValue = [](QWidget *e, const QVariant &v) {
        static_cast<EdModeCombo *>(e)->SetMode(v.toString());
    };
    mode->Properties().EditorValue = [](QWidget *e) -> QVariant {
        return static_cast<EdModeCombo *>(e)->Mode();
    };
    FGrille->OnGetDisplayText = [](TGridTableView *, TGridColumn *c, int, QString &t) {
        if (c->Index() == colMode)
            t = TexteMode(t);
    };
    // Table and field name identify the row's column in the database, so they are fixed once the
    // row is added. To change them, the row is replaced by another one.
    FGrille->Columns(colTable)->Properties().ReadOnly = true;
    FGrille->Columns(colChamps)->Properties().ReadOnly = true;
    FGrille->Columns(colCategorie)->SetEditorKind(TGridEditorKind::CheckBox);
    TGridColumn *refTable = FGrille->Columns(colRefTable);
    refTable->SetEditorKind(TGridEditorKind::ComboBox);
    refTable->Properties().OnInitPopup = [this](TGridColumn *c) {
        TraiterAction([&] { c->Properties().Items = TablesConnues(); });
    };
    TGridColumn *refChamp = FGrille->Columns(colRefChamps);
    refChamp->SetEditorKind(TGridEditorKind::ComboBox);
    refChamp->Properties().OnInitPopup = [this](TGridColumn *c) {
        TraiterAction([&] {
            // The columns offered depend on the reference table of the focused row. The name must
            // match a known table, case ignored; while it is blank or unknown the list stays empty
            // and no column query is made.
            const QString t = Cellule(FocusedRow(), colRefTable).toString();
            c->Properties().Items.clear();
            for (const QString &n : TablesConnues())
                if (EdEgal(n, t))
                    c->Properties().Items = ColonnesDe(n);
        });
    };
    // Several rows can be selected so that the detail pane can give them roles in one go; see
    // ModeVersLignes.
    FGrille->OptionsSelection().MultiSelect = true;
    FGrille->OptionsView().NoDataToDisplayInfoText = QStringLiteral("Aucune donnée à afficher");
    FGrille->OptionsView().GroupByBox = false;
    // The grid does not add or delete rows by itself. They come from AjouterColonnes,
    // GenererColonnes and Charge, which fill the cells together with the row.
    FGrille->OptionsData().Appending = false;
    FGrille->OptionsData().Inserting = false;
    FGrille->OptionsData().Deleting = false;
    FGrille->Navigator().Visible = true;
    FGrille->Navigator().InfoPanelVisible = true;
    FGrille->Navigator().InfoPanelDisplayMask = QStringLiteral("[RecordIndex] / [RecordCount]");
    FGrille->OptionsChanged();
    lg->addWidget(FGrille, 3);

    FedProcSql = new Tkv7SynEdit(gauche);
    FedProcSql->setObjectName(QStringLiteral("edProcSql"));
    auto *lexer = new QsciLexerSQL(FedProcSql);
    QFont consolas(QStringLiteral("Consolas"));
    consolas.setStyleHint(QFont::Monospace);
    lexer->setDefaultFont(consolas);
    FedProcSql->setLexer(lexer);
    FedProcSql->setTabWidth(4);
    FedProcSql->setEdgeMode(QsciScintilla::EdgeLine);
    FedProcSql->setEdgeColumn(160);
    FedProcSql->SetFileExtension(QStringLiteral("sql"));
    lg->addWidget(FedProcSql, 1);
    auto *bas = new QHBoxLayout;
    FbtGenerer = new QPushButton(QStringLiteral("Générer les colonnes"), gauche);
    FbtGenerer->setObjectName(QStringLiteral("btGenerer"));
    bas->addWidget(FbtGenerer);
    bas->addStretch();
    FbtCharger = new QPushButton(QStringLiteral("Charger"), gauche);
    FbtCharger->setObjectName(QStringLiteral("btCharger"));
    FbtEnregistrer = new QPushButton(QStringLiteral("Enregistrer"), gauche);
    FbtEnregistrer->setObjectName(QStringLiteral("btEnregistrer"));
    FbtOk = new QPushButton(QStringLiteral("Ok"), gauche);
    FbtOk->setObjectName(QStringLiteral("btOk"));
    bas->addWidget(FbtCharger);
    bas->addWidget(FbtEnregistrer);
    bas->addWidget(FbtOk);
    lg->addLayout(bas);

    // Detail pane of the focused row.
    auto *droite = new QGroupBox(split);
    droite->setObjectName(QStringLiteral("grpDetail"));
    auto *ld = new QFormLayout(droite);
    FedTable = new QLineEdit(droite);
    FedTable->setObjectName(QStringLiteral("edTable"));
    FedTable->setReadOnly(true);
    FedChamps = new QLineEdit(droite);
    FedChamps->setObjectName(QStringLiteral("edChamps"));
    FedChamps->setReadOnly(true);
    FedTitreChamp = new QLineEdit(droite);
    FedTitreChamp->setObjectName(QStringLiteral("edTitreChamp"));
    FclMode = new QListWidget(droite);
    FclMode->setObjectName(QStringLiteral("clMode"));
    for (const char *r : EdDetailRoles) {
        auto *it = new QListWidgetItem(QString::fromUtf8(r), FclMode);
        // With the user tristate flag, a click can also bring a box to grey, which means "leave
        // this role as it is" when several rows are selected.
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
        it->setCheckState(Qt::Unchecked);
    }
    for (int i = 0; i < 3; ++i)
        FclMode->item(i)->setCheckState(Qt::PartiallyChecked);
    FclMode->setMaximumHeight(110);
    FckCategorie = new QCheckBox(QStringLiteral("Est une catégorie"), droite);
    FckCategorie->setObjectName(QStringLiteral("ckCategorie"));
    FckCategorie->setToolTip(
        QStringLiteral("Est ce que le champs représente une catégorie (ex CATEGORIE=BON DE LIVRAISON)"));
    auto *cbRefTable = new EdChoix(droite);
    FcbRefTable = cbRefTable;
    FcbRefTable->setObjectName(QStringLiteral("cbRefTable"));
    FcbRefTable->setEditable(true);
    cbRefTable->AvantOuverture = [this] { TablesConnues(); };
    auto *cbRefChamp = new EdChoix(droite);
    FcbRefChamp = cbRefChamp;
    FcbRefChamp->setObjectName(QStringLiteral("cbRefChamp"));
    FcbRefChamp->setEditable(true);
    cbRefChamp->AvantOuverture = [this] {
        const QString t = FcbRefTable->currentText();
        // Clearing the list also blanks the edit text of the combo box, so the typed name is kept
        // and put back after the fill. It survives even when the chosen table has no such column.
        const QString garde = FcbRefChamp->currentText();
        ++FCountDataChg;
        // This runs with the counter raised. Otherwise the blank text would reach DetailVersLigne
        // through currentTextChanged and erase the reference and its statement in the row.
        FcbRefChamp->clear();
        for (const QString &n : TablesConnues())
            if (EdEgal(n, t))
                FcbRefChamp->addItems(ColonnesDe(n));
        FcbRefChamp->setEditText(garde);
        --FCountDataChg;
    };
    FmmSql = new QPlainTextEdit(droite);
    FmmSql->setObjectName(QStringLiteral("mmSql"));
    ld->addRow(QStringLiteral("Table"), FedTable);
    ld->addRow(QStringLiteral("Champs"), FedChamps);
    ld->addRow(QStringLiteral("Titre"), FedTitreChamp);
    ld->addRow(QStringLiteral("Mode"), FclMode);
    ld->addRow(QString(), FckCategorie);
    auto *ref = new QGroupBox(QStringLiteral("Référence"), droite);
    auto *lr = new QFormLayout(ref);
    lr->addRow(QStringLiteral("Table"), FcbRefTable);
    lr->addRow(QStringLiteral("Réf"), FcbRefChamp);
    ld->addRow(ref);
    ld->addRow(new QLabel(QStringLiteral("Sql de localisation"), droite));
    ld->addRow(FmmSql);
    split->addWidget(gauche);
    split->addWidget(droite);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setSizes({820, 300});

    // Wiring.
    connect(FbtAjouter, &QPushButton::clicked, this, [this] { TraiterAction([&] { Ajouter(); }); });
    connect(FcbTables, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { TraiterAction([&] { Ajouter(); }); });
    connect(FbtEffacer, &QPushButton::clicked, this, [this] { TraiterAction([&] { Effacer(); }); });
    connect(FbtGenerer, &QPushButton::clicked, this, [this] { TraiterAction([&] { GenererColonnes(); }); });
    connect(FbtEnregistrer, &QPushButton::clicked, this, [this] { TraiterAction([&] { Enregistrer(); }); });
    connect(FbtCharger, &QPushButton::clicked, this, [this] { TraiterAction([&] { Charger(); }); });
    connect(FbtOk, &QPushButton::clicked, this, [this] { TraiterAction([&] { Ok(); }); });
    // From here on changes are followed. The initial check states above were set before these
    // connections, so they did not write to a row.
    static_cast<EdSource *>(FSource)->OnModifie = [this](int r, int c) { LigneModifiee(r, c); };
    FGrille->OnFocusedRecordChanged = [this](TGridTableView *, int, int) { AppliquerSelection(); };
    FGrille->OnSelectionChanged = [this](TGridTableView *) { AppliquerSelection(); };
    // textEdited fires for the user's typing and not for setText. The other signals below also
    // fire when the code fills the widgets, which is why DetailVersLigne and ModeVersLignes test
    // FCountDataChg.
    connect(FedTitreChamp, &QLineEdit::textEdited, this, [this] { DetailVersLigne(colTitre); });
    connect(FckCategorie, &QCheckBox::toggled, this, [this] { DetailVersLigne(colCategorie); });
    connect(FcbRefTable, &QComboBox::currentTextChanged, this, [this] { DetailVersLigne(colRefTable); });
    connect(FcbRefChamp, &QComboBox::currentTextChanged, this, [this] { DetailVersLigne(colRefChamps); });
    connect(FmmSql, &QPlainTextEdit::textChanged, this, [this] { DetailVersLigne(colSql); });
    connect(FclMode, &QListWidget::itemChanged, this, [this] { ModeVersLignes(); });

    resize(1147, 718);
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        // A smaller screen shows the whole window.
        resize(size().boundedTo(s->availableGeometry().size() - QSize(16, 40)));
        // Centres the window on the usable area after the size has been limited, since the
        // position depends on the final size.
        QRect r(QPoint(), size());
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

// The grid and the source are children, destroyed by the base class after this class's own members
// are gone. Detaching the callbacks first keeps a late focus, selection or value change from
// calling methods of a window that is half destroyed.
TFoKv7ImporterCsvEditor::~TFoKv7ImporterCsvEditor() {
    FGrille->OnFocusedRecordChanged = nullptr;
    FGrille->OnSelectionChanged = nullptr;
    static_cast<EdSource *>(FSource)->OnModifie = nullptr;
}

// Keeps the pointer and shows the importer's script. Cell and pane edits stay in the grid until
// EcrireImporter runs, whereas Effacer and Charger change the importer at once.
void TFoKv7ImporterCsvEditor::SetImporterCsv(Tkv7ImporterCsv *AImporter) {
    FAImporterCsv = AImporter;
    Charge();
}

// --- Grid access

int TFoKv7ImporterCsvEditor::RowCount() const {
    return FSource->GetRecordCount();
}

QVariant TFoKv7ImporterCsvEditor::Cellule(int ARow, int ACol) const {
    return FSource->GetValue(ARow, ACol);
}

// Writes through the grid's data controller, unlike the methods here that write to FSource
// directly under a raised counter.
void TFoKv7ImporterCsvEditor::SetCellule(int ARow, int ACol, const QVariant &AValue) {
    FGrille->DataController()->SetValue(ARow, ACol, AValue);
}

int TFoKv7ImporterCsvEditor::FocusedRow() const {
    return FGrille->FocusedRecordIndex();
}

// The former selection is dropped first and the first row given takes the focus, then the rows are
// selected. The order matters because the pane shows the focused row's texts. An empty list clears
// the selection and leaves the focus where it is.
void TFoKv7ImporterCsvEditor::SelectionnerLignes(const std::vector<int> &ARows) {
    TGridDataController *dc = FGrille->DataController();
    dc->ClearSelection();
    if (!ARows.empty())
        FGrille->SetFocusedRecordIndex(ARows.front());
    for (int r : ARows)
        dc->SelectRecord(r, true);
    AppliquerSelection();
}

// The rows a pane change applies to: the selected ones or, without a selection, the focused one.
// The result is in ascending order and is empty when there is neither.
std::vector<int> TFoKv7ImporterCsvEditor::LignesChoisies() const {
    const TGridDataController *dc = FGrille->DataController();
    std::vector<int> out;
    for (int i = 0; i < dc->SelectedRecordCount(); ++i)
        out.push_back(dc->SelectedRecordIndex(i));
    if (out.empty() && FocusedRow() >= 0)
        out.push_back(FocusedRow());
    std::sort(out.begin(), out.end());
    return out;
}

// Appends one row whose title starts as the field name and whose reference, category and statement
// are empty. The raised counter keeps the eight cell writes from being taken for user edits.
// Callers report DataChanged once after their whole batch.
void TFoKv7ImporterCsvEditor::AjouterLigne(const QString &AMode, const QString &ATable,
                                           const QString &AChamp) {
    const int r = RowCount();
    ++FCountDataChg;
    static_cast<EdSource *>(FSource)->SetRecordCount(r + 1);
    const QVariant valeurs[colCount] = {AMode,     ATable,    AChamp,          AChamp,
                                        QString(), QString(), QVariant(false), QString()};
    for (int c = 0; c < colCount; ++c)
        FSource->SetValue(r, c, valeurs[c]);
    --FCountDataChg;
}

// --- Pairing of the grid and the detail pane

void TFoKv7ImporterCsvEditor::LigneModifiee(int ARow, int ACol) {
    // A raised counter means the code itself is writing, so there is nothing to carry over. It is
    // a counter and not a flag because such sections nest: TablesConnues raises it again while a
    // caller already holds it, and the inner end must not reopen the notifications.
    if (FCountDataChg > 0)
        return;
    ++FCountDataChg;
    // A new reference replaces the row's statement, including one typed by hand; blanking the
    // table or the column blanks it too. This write comes back to LigneModifiee through the source
    // and is stopped by the counter. A change of any other column leaves the statement alone.
    if (ACol == colRefTable || ACol == colRefChamps)
        FSource->SetValue(ARow, colSql,
                          SqlDeReference(Cellule(ARow, colMode).toString(),
                                         Cellule(ARow, colRefTable).toString(),
                                         Cellule(ARow, colRefChamps).toString()));
    --FCountDataChg;
    // The statement was written straight to the source, so the visible cells are asked to repaint.
    FGrille->Table()->viewport()->update();
    if (ARow == FocusedRow())
        ChargerDetail();
}

// Fills the pane from the focused row, or blanks it when there is none. The counter is raised
// throughout, as setting the widgets fires the signals that would otherwise write the half-filled
// pane back into the row. The role boxes differ from the other fields: they sum up all the chosen
// rows.
void TFoKv7ImporterCsvEditor::ChargerDetail() {
    ++FCountDataChg;
    const int r = FocusedRow();
    const bool ligne = r >= 0 && r < RowCount();
    FedTable->setText(ligne ? Cellule(r, colTable).toString() : QString());
    FedChamps->setText(ligne ? Cellule(r, colChamps).toString() : QString());
    FedTitreChamp->setText(ligne ? Cellule(r, colTitre).toString() : QString());
    FckCategorie->setChecked(ligne && Cellule(r, colCategorie).toBool());
    FcbRefTable->setEditText(ligne ? Cellule(r, colRefTable).toString() : QString());
    FcbRefChamp->setEditText(ligne ? Cellule(r, colRefChamps).toString() : QString());
    FmmSql->setPlainText(ligne ? Cellule(r, colSql).toString() : QString());
    const std::vector<int> choisies = LignesChoisies();
    for (int i = 0; i < EdNbDetail; ++i) {
        // An item of rows that differ turns grey.
        int etat = -1;
        for (int s : choisies) {
            const QString m = Cellule(s, colMode).toString();
            // A role position past the end of the mode string reads as unchecked.
            const int d = i < m.size() ? (m[i] == u'1' ? 1 : m[i] == u'2' ? 2 : 0) : 0;
            // The first row sets the state, and a later row that differs turns it to 2, where it
            // stays. Rows holding 1, 0 and 1 at this position give 1, then 2, then 2, so the box
            // is grey.
            etat = etat < 0 || etat == d ? d : 2;
        }
        if (etat < 0)
            etat = i < 3 ? 2 : 0; // no row: the first three are grey
        FclMode->item(i)->setCheckState(etat == 1   ? Qt::Checked
                                        : etat == 2 ? Qt::PartiallyChecked
                                                    : Qt::Unchecked);
    }
    --FCountDataChg;
}

// With several rows selected, the title, category, reference and statement are locked, because
// they would go to the focused row alone. The role list stays enabled, as it writes to the whole
// selection.
void TFoKv7ImporterCsvEditor::AppliquerSelection() {
    const bool plusieurs = LignesChoisies().size() > 1;
    for (QWidget *w :
         std::initializer_list<QWidget *>{FedTitreChamp, FckCategorie, FcbRefTable, FcbRefChamp, FmmSql})
        w->setEnabled(!plusieurs);
    ChargerDetail();
}

// Carries one pane field to the focused row. It stops when the code is filling the pane or when no
// row has the focus. Any column not named in the switch is taken as the statement.
void TFoKv7ImporterCsvEditor::DetailVersLigne(int ACol) {
    if (FCountDataChg > 0)
        return;
    const int r = FocusedRow();
    if (r < 0 || r >= RowCount())
        return;
    QVariant v;
    switch (ACol) {
    case colTitre:
        v = FedTitreChamp->text();
        break;
    case colCategorie:
        v = FckCategorie->isChecked();
        break;
    case colRefTable:
        v = FcbRefTable->currentText();
        break;
    case colRefChamps:
        v = FcbRefChamp->currentText();
        break;
    default:
        v = FmmSql->toPlainText();
        break;
    }
    // The counter covers the cell write, which would call LigneModifiee, and the text change
    // below, which would call this method again for the statement.
    ++FCountDataChg;
    FSource->SetValue(r, ACol, v);
    // The pane's counterpart of the rule in LigneModifiee: a new reference rebuilds the statement,
    // here shown in the pane as well, since that path does not run while the counter is raised.
    if (ACol == colRefTable || ACol == colRefChamps) {
        const QString sql = SqlDeReference(Cellule(r, colMode).toString(), Cellule(r, colRefTable).toString(),
                                           Cellule(r, colRefChamps).toString());
        FSource->SetValue(r, colSql, sql);
        FmmSql->setPlainText(sql);
    }
    --FCountDataChg;
    FGrille->Table()->viewport()->update();
}

// Gives the five boxes as 0, 1 or 2, where 2 is grey. "12000" means the first role on, the second
// grey and the others off.
QString TFoKv7ImporterCsvEditor::EtatsMode() const {
    QString s;
    for (int i = 0; i < EdNbDetail; ++i) {
        const Qt::CheckState e = FclMode->item(i)->checkState();
        s += e == Qt::Checked ? u'1' : e == Qt::PartiallyChecked ? u'2' : u'0';
    }
    return s;
}

// Turns a checked box off and an unchecked or grey one on. The change of state fires itemChanged,
// which runs ModeVersLignes and so writes the rows.
void TFoKv7ImporterCsvEditor::BasculerMode(int AItem) {
    QListWidgetItem *it = FclMode->item(AItem);
    it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TFoKv7ImporterCsvEditor::ModeVersLignes() {
    if (FCountDataChg > 0)
        return;
    const std::vector<int> lignes = LignesChoisies();
    if (lignes.empty())
        return;
    const QString etats = EtatsMode();
    ++FCountDataChg;
    if (lignes.size() == 1) {
        // A single row takes the five states as they stand. RolesDepuisMode reads a 2, or the
        // absent sixth position, as no role.
        FSource->SetValue(lignes.front(), colMode, etats);
    } else {
        for (int r : lignes) {
            // Padding or cutting to six characters makes the positions written below exist,
            // whatever length the cell holds.
            QString m = Cellule(r, colMode).toString().leftJustified(6, u'0', true);
            // Grey boxes leave the row's own role in place. With rows "100000" and "110010" and
            // the boxes at "12102", the rows become "101000" and "111010": the first role stays,
            // the third is added, and the second and fifth keep what each row had.
            for (int i = 0; i < EdNbDetail; ++i)
                if (etats[i] != u'2')
                    m[i] = etats[i];
            // Setting roles from the pane takes the Proc role away, as the pane has no box for it.
            m[5] = u'0';
            FSource->SetValue(r, colMode, m);
        }
    }
    --FCountDataChg;
    FGrille->Table()->viewport()->update();
}

// --- Loading

void TFoKv7ImporterCsvEditor::Charge() {
    // Replaces the grid's content by the importer's script. Without an importer the grid is just
    // emptied. The counter is raised so that loading a reference does not rebuild the statement
    // stored with the field.
    ++FCountDataChg;
    FSource->SetRecordCount(0);
    if (FAImporterCsv) {
        FedProcSql->setText(FAImporterCsv->ProcSql().join(u'\n'));
        FedTitre->setText(FAImporterCsv->Titre());
        const TCollectionFields &fields = FAImporterCsv->Fields();
        FSource->SetRecordCount(fields.Count());
        for (int i = 0; i < fields.Count(); ++i) {
            const TCollectionField &f = *fields.GetItem(i);
            const QVariant valeurs[colCount] = {ModeDepuisRoles(f.UpdKInd()),
                                                f.Table,
                                                f.FieldName,
                                                f.Title,
                                                f.RefTable,
                                                f.Reference,
                                                f.IsCategorie,
                                                f.Sql};
            for (int c = 0; c < colCount; ++c)
                FSource->SetValue(i, c, valeurs[c]);
        }
    }
    --FCountDataChg;
    // The cells were written directly to the source, so the controller is told once, before a row
    // is given the focus.
    FGrille->DataController()->DataChanged();
    if (RowCount() > 0)
        FGrille->SetFocusedRecordIndex(0);
    AppliquerSelection();
    // Taken last and from the widgets, so that a freshly loaded script counts as unmodified even
    // if a widget stores a text slightly differently from what it was given.
    FEtatInitial = Snapshot();
}

// Joins title, script and cells into one text for comparison. The control characters keep
// neighbours apart: without them the cells "ab" and "c" would give the same text as "a" and "bc".
QString TFoKv7ImporterCsvEditor::Snapshot() const {
    QString s = FedTitre->text() + QChar(1) + FedProcSql->text() + QChar(1);
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < colCount; ++c)
            s += Cellule(r, c).toString() + QChar(2);
    return s;
}

// Compares content rather than remembering that an edit took place, so a change undone by hand
// counts as no change.
bool TFoKv7ImporterCsvEditor::Modifie() const {
    return Snapshot() != FEtatInitial;
}

// Runs a database read between the importer's connect and disconnect checks. The disconnect check
// also runs when the read raises, and the error then goes on to the caller. Without an importer it
// raises before touching a connection.
void TFoKv7ImporterCsvEditor::Ouvrir(const std::function<void()> &ALecture) {
    if (!FAImporterCsv)
        throw Exception(QStringLiteral("Erreur interne : l'éditeur n'a pas d'importateur"));
    const bool designer = FOwnerComponent != nullptr;
    FAImporterCsv->CheckDatabaseConnected(designer);
    try {
        ALecture();
    } catch (...) {
        FAImporterCsv->CheckDatabaseDisConnected();
        throw;
    }
    FAImporterCsv->CheckDatabaseDisConnected();
}

// Reads the list of tables on the first call and answers from FTables afterwards. The read raises
// on failure before the flag is set, so the next call tries again.
const QStringList &TFoKv7ImporterCsvEditor::TablesConnues() {
    if (!FlgLoadInfoTable) {
        Ouvrir([&] {
            TKvPgDataBase *db = FAImporterCsv->Database();
            if (!db)
                throw Exception(QStringLiteral("Erreur interne : l'importateur n'a pas de connexion"));
            TKvPgTransaction tr(*db);
            FTables = FAImporterCsv->TableNames();
            tr.Commit();
        });
        FlgLoadInfoTable = true;
        // Refilling the choices clears their texts, so both are noted first and put back. The
        // counter keeps the cleared reference table from being written to the focused row. A table
        // no longer found gives index -1, which leaves the choice empty.
        const QString t = FcbTables->currentText();
        const QString rt = FcbRefTable->currentText();
        ++FCountDataChg;
        FcbTables->clear();
        FcbTables->addItems(FTables);
        FcbTables->setCurrentIndex(FcbTables->findText(t));
        FcbRefTable->clear();
        FcbRefTable->addItems(FTables);
        FcbRefTable->setEditText(rt);
        --FCountDataChg;
    }
    return FTables;
}

// Answers the columns of a table from a cache keyed by the lower-case name, so Client and client
// share one entry. The query runs on the first request.
const QStringList &TFoKv7ImporterCsvEditor::ColonnesDe(const QString &ATable) {
    const QString cle = ATable.toLower();
    auto it = FInfoTables.find(cle);
    if (it == FInfoTables.end()) {
        auto info = std::make_unique<TInfoTable>();
        info->TableName = ATable;
        Ouvrir([&] {
            auto q = TKvPgSql::CreateRead(
                FAImporterCsv->Database(),
                QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                               "lower(table_name) = lower(:TableName) ORDER BY "
                               "ordinal_position"));
            q->Params().ParamByName(QStringLiteral("TableName"))->SetAsString(ATable);
            q->Execute();
            for (int i = 0; i < q->RecordCount(); ++i)
                info->Fields << q->AsString(0, i);
        });
        // The entry is stored once the read has succeeded; a failed query leaves no empty list
        // behind. The column list lives in a separately allocated object, so the reference
        // returned stays valid when other tables are added to the cache.
        it = FInfoTables.emplace(cle, std::move(info)).first;
    }
    return it->second->Fields;
}

// --- Commands

void TFoKv7ImporterCsvEditor::Ajouter() {
    // The list must be loaded before the text is read. If this is what loads it and no table has
    // been chosen yet, the text is empty and AjouterColonnes does nothing.
    TablesConnues();
    AjouterColonnes(FcbTables->currentText());
}

// Asks for roles and columns of a table and appends a row for each checked column the grid does
// not yet hold. A blank table name, a cancelled dialog or an empty choice of roles leaves the grid
// as it is.
void TFoKv7ImporterCsvEditor::AjouterColonnes(const QString &ATable) {
    if (ATable.trimmed().isEmpty())
        return;
    const QStringList colonnes = ColonnesDe(ATable);
    EdChoixChamps dlg(this, ATable, colonnes);
    if (dlg.exec() != QDialog::Accepted)
        return;
    QString mode;
    for (int i = 0; i < EdNbDetail; ++i)
        mode += dlg.Roles->Checked(i) ? u'1' : u'0';
    // The sixth position, Proc, is added as 0 because the dialog has five boxes. Checking Inserer
    // and Clée gives "10001" and then "100010", the form ModeDepuisRoles also writes.
    mode += u'0';
    if (RolesDepuisMode(mode) == 0)
        return;
    int premiere = -1;
    for (int i = 0; i < dlg.Champs->Count(); ++i) {
        if (!dlg.Champs->Checked(i))
            continue;
        const QString champ = dlg.Champs->Caption(i);
        bool existe = false;
        // A column is a duplicate when mode, table and field all match. The same column may
        // therefore appear twice with different roles. Rows added earlier in this loop are
        // compared as well.
        for (int r = 0; r < RowCount() && !existe; ++r)
            existe = Cellule(r, colMode).toString() == mode &&
                     EdEgal(Cellule(r, colTable).toString(), ATable) &&
                     EdEgal(Cellule(r, colChamps).toString(), champ);
        if (existe)
            continue;
        // Noted before the row is appended, the row count is the index the first new row will get;
        // it receives the focus at the end.
        if (premiere < 0)
            premiere = RowCount();
        AjouterLigne(mode, ATable, champ);
    }
    FGrille->DataController()->DataChanged();
    if (premiere >= 0)
        FGrille->SetFocusedRecordIndex(premiere);
    AppliquerSelection();
}

// Clears the importer at once, not just the grid. Charge then takes a new snapshot, so the emptied
// script counts as the unmodified state.
void TFoKv7ImporterCsvEditor::Effacer() {
    FAImporterCsv->Clear();
    ++FCountDataChg;
    FmmSql->clear();
    --FCountDataChg;
    Charge();
}

// Replaces the rows by one per parameter of the script's statement, with the Proc role and the
// table name Sql. The statement is prepared, not executed, to learn the parameter names.
void TFoKv7ImporterCsvEditor::GenererColonnes() {
    QStringList noms;
    Ouvrir([&] {
        auto q = TKvPgSql::CreateRead(FAImporterCsv->Database(), FedProcSql->text());
        q->Prepare();
        for (int i = 0; i < q->Params().Count(); ++i)
            noms << q->Params()[i]->Name();
    });
    // The old rows go after the names have been read, so a statement that cannot be prepared
    // raises and leaves the grid untouched.
    ++FCountDataChg;
    FSource->SetRecordCount(0);
    --FCountDataChg;
    for (const QString &n : noms)
        AjouterLigne(QStringLiteral("000001"), QStringLiteral("Sql"), n);
    FGrille->DataController()->DataChanged();
    if (RowCount() > 0)
        FGrille->SetFocusedRecordIndex(0);
    AppliquerSelection();
}

// Writes the window's content into the importer, replacing its fields. It raises when the title is
// missing, when a row lacks its table or field name, or when a row has no role, which stops the
// save or the confirmation that called it.
void TFoKv7ImporterCsvEditor::EcrireImporter() {
    // A cell still being edited holds its text in the editor, so it is committed before the rows
    // are read.
    FGrille->CommitEdit();
    Tkv7ImporterCsv &imp = *FAImporterCsv;
    imp.ProcSql() = FedProcSql->text().split(u'\n');
    // Splitting an empty text gives a list with one empty line; the list is cleared so that no
    // script really means an empty list.
    if (FedProcSql->text().isEmpty())
        imp.ProcSql().clear();
    if (FedTitre->text().isEmpty())
        throw Exception(QStringLiteral("Titre du script manquant..."));
    imp.SetTitre(FedTitre->text());
    imp.Fields().Clear();
    for (int r = 0; r < RowCount(); ++r) {
        const QString table = Cellule(r, colTable).toString();
        const QString champ = Cellule(r, colChamps).toString();
        if (table.isEmpty() || champ.isEmpty())
            throw Exception(QStringLiteral("Colonne ") + QString::number(r) + QStringLiteral(" vide"));
        const QString mode = Cellule(r, colMode).toString();
        const TUpdateKInds roles = RolesDepuisMode(mode);
        // A mode made of 0 and 2 ends here too, since grey is not a role.
        if (roles == 0)
            throw Exception(QStringLiteral("Update Kind vide"));
        TCollectionField *f = imp.Add(table, champ, roles);
        f->Title = Cellule(r, colTitre).toString();
        f->Reference = Cellule(r, colRefChamps).toString();
        f->RefTable = Cellule(r, colRefTable).toString();
        f->IsCategorie = Cellule(r, colCategorie).toBool();
        f->visible = true;
        const QString sql = Cellule(r, colSql).toString();
        // A blank statement is filled in from the reference, which covers rows whose mode was set
        // after their reference. A statement typed by the user is kept.
        f->Sql = !sql.isEmpty() ? sql : SqlDeReference(mode, f->RefTable, f->Reference);
    }
}

// Writes the script to the importer, then stores it in the database or in a file. Answers false
// when the user cancels either question; errors are raised. The importer holds the new script even
// when nothing is stored.
bool TFoKv7ImporterCsvEditor::Enregistrer() {
    EcrireImporter();
    if (FAImporterCsv->Fields().Count() == 0)
        throw Exception(QStringLiteral("Impossible d'enregistrer un script Vide..."));
    const int choix =
        ChoisirOption(this, QStringLiteral("Sauvegarde du script"),
                      QStringLiteral("Ou voulez-vous enregistrer le script ?"),
                      {QStringLiteral("Dans la base de donnée."), QStringLiteral("Dans le disque.")});
    if (choix == 0) {
        SauverImporterCsvBase(*FAImporterCsv);
    } else if (choix == 1) {
        QString fichier = FAImporterCsv->Titre() + QStringLiteral(".pim");
        if (!Prompts::ChoisirFichierEnregistrer(
                QStringLiteral("Sauver les paramètres importation des données dans un fichier"),
                EdFiltrePim(), fichier))
            return false;
        // A name typed without an extension gets .pim, so that the file shows up under the
        // dialog's own filter.
        if (QFileInfo(fichier).suffix().isEmpty())
            fichier += QStringLiteral(".pim");
        SauverImporterCsvFichier(*FAImporterCsv, fichier);
    } else {
        return false;
    }
    // Reached after a successful store, so a cancelled or failed one leaves the window marked as
    // modified.
    FEtatInitial = Snapshot();
    return true;
}

// Loads a script from the database or a file into the importer, then shows it. Cancelling the
// first question, or the choice of a file, leaves the grid alone.
void TFoKv7ImporterCsvEditor::Charger() {
    const int choix = ChoisirOption(
        this, QStringLiteral("Chargement du script"), QStringLiteral("Ou voulez-vous Charger le script ?"),
        {QStringLiteral("Depuis la base de donnée."), QStringLiteral("Depuis le disque.")});
    if (choix < 0)
        return;
    // A script names the dossier connection; the importer keeps its own.
    TKvPgDataBase *db = FAImporterCsv->Database();
    // The destructor gives the importer its connection back on each way out, including an early
    // return and an error raised while loading.
    struct TGarde {
        Tkv7ImporterCsv *imp;
        TKvPgDataBase *db;
        ~TGarde() { imp->SetDatabase(db); }
    } garde{FAImporterCsv, db};
    if (choix == 0) {
        ChoisirScriptImporterCsv(*FAImporterCsv, this);
    } else {
        QString fichier;
        if (!Prompts::ChoisirFichierOuvrir(
                QStringLiteral("Charger un fichier paramètres d'importation des données"), EdFiltrePim(),
                fichier))
            return;
        ChargerImporterCsvFichier(*FAImporterCsv, fichier);
    }
    // Done here as well because the guard acts at the end of the function, while Charge below
    // should already work with the importer's own connection.
    FAImporterCsv->SetDatabase(db);
    Charge();
}

void TFoKv7ImporterCsvEditor::Ok() {
    // An error raised here, such as a missing title, leaves the function before accept, so the
    // window stays open for the correction.
    EcrireImporter();
    // The importer holds the script now; storing it is offered, and the window closes with Ok
    // even when the user stores nothing.
    if (Modifie() && FAImporterCsv->Fields().Count() > 0)
        Enregistrer();
    // The current state becomes the reference even if the user declined to store it, as the
    // importer has already received it.
    FEtatInitial = Snapshot();
    accept();
}

// Leaves the window after asking about unsaved changes. Cancel keeps it open, No closes it without
// saving, and Yes closes it once the script has been stored.
void TFoKv7ImporterCsvEditor::reject() {
    // An open cell editor is committed first, or its pending text would be missing from the
    // comparison in Modifie.
    FGrille->CommitEdit();
    if (Modifie()) {
        const TPromptResult r =
            Prompts::Confirm(QStringLiteral("Voulez-vous enregistrer les modifications?"), pbYesNoCancel);
        if (r == TPromptResult::Cancel)
            return;
        if (r == TPromptResult::Yes) {
            // The flag stays false when the save is cancelled or raises, and the window then stays
            // open so that the changes are not lost.
            bool enregistre = false;
            TraiterAction([&] { enregistre = Enregistrer(); });
            if (!enregistre)
                return;
        }
    }
    QDialog::reject();
}

void TFoKv7ImporterCsvEditor::closeEvent(QCloseEvent *e) {
    // Closing from the title bar takes the same path as Escape, with the same question. The event
    // is ignored because reject decides whether the window goes away and hides it itself.
    e->ignore();
    reject();
}
