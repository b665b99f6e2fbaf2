/*
 * Edits a report model in place: the widgets show the report's nodes, and what the user types is
 * written back into the same object. Buttons, tree, page view and property table lead to Ajouter,
 * Selectionner or SetPropriete; Changer then marks the report as modified and refills the panels.
 * Script, event, SQL, parameter and variable editors are not written back as the user types:
 * LireScripts and LireVariables collect them before a save, a preview or a tab change.
 * FRemplissage is above zero while code fills widgets, so that their signals are not taken for
 * user input. FSelection is a borrowed pointer into the report, where null stands for the report
 * itself.
 */
#include "kit/KvRptConcepteur.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "kit/Kv7PrintGrid.h"
#include "kit/Kv7SynEdit.h"
#include "kit/KvRptPg.h"
#include "platform/Exception.h"
#include "platform/prompts/Prompts.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"

#include <QtCore/QEventLoop>
#include <QtCore/QHash>
#include <QtGui/QCloseEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

// ---------------------------------------------------------------- page view

// One report page drawn to scale: its bands one under the other, each with its caption, and the
// objects of each band at their place. A click selects the object (or band) under the mouse.
class TKvRptVuePage : public QWidget {
public:
    explicit TKvRptVuePage(QWidget *AOwner) : QWidget(AOwner) { setAutoFillBackground(false); }

    static constexpr double PixelsParMm = 3.0;
    static constexpr double Titre = 5.0; // mm of a band's caption strip

    // Both pointers are borrowed. After nodes are removed or a report is loaded, this must be
    // called again before the next paint or click, which Selectionner does at its end.
    void SetPage(TRptObject *APage, TRptObject *ASelection) {
        FPage = APage;
        FSelection = ASelection;
        // The 20 mm are the 10 mm that Parcourir leaves above the first band and as much below the
        // last. With two bands of 10 and 20 mm, h is 20 + 15 + 25 = 60, so the widget is 181
        // pixels high; a paper width of 210 mm makes it 631 pixels wide.
        double h = 20; // the bands' area with a margin above and below, nested bands included
        Parcourir([&](TRptObject &ABande, double) { h += Titre + ABande.Num(QStringLiteral("Height"), 0); });
        const double w = FPage ? FPage->Num(QStringLiteral("PaperWidth"), 210) : 210;
        setFixedSize(int(w * PixelsParMm) + 1, int(h * PixelsParMm) + 1);
        update();
    }
    // The node under a point of the widget: an object of a band, else the band, else null.
    TRptObject *NoeudEn(QPointF APoint) const {
        TRptObject *trouve = nullptr;
        Parcourir([&](TRptObject &ABande, double ATop) {
            const double y = APoint.y() / PixelsParMm, x = APoint.x() / PixelsParMm;
            const double h = ABande.Num(QStringLiteral("Height"), 0);
            // The caption strip counts as part of the band, so a click on it selects the band. The
            // lower edge is excluded: a point on the border of two bands belongs to the lower one.
            if (y < ATop - Titre || y >= ATop + h)
                return;
            // The band is the answer until one of its objects contains the point. The loop does
            // not stop at the first match, so among overlapping objects the last one wins, which
            // is also the one painted on top.
            trouve = &ABande;
            for (const auto &o : ABande.Children()) {
                if (RptKind::IsBand(o->Kind()))
                    continue;
                // At least 1 mm in each direction: a horizontal line has a height of 0, and an
                // empty rectangle contains no point, so the line could not be clicked.
                const QRectF r(o->Num(QStringLiteral("Left")), ATop + o->Num(QStringLiteral("Top")),
                               std::max(1.0, o->Num(QStringLiteral("Width"))),
                               std::max(1.0, o->Num(QStringLiteral("Height"))));
                if (r.contains(x, y))
                    trouve = o.get();
            }
        });
        return trouve;
    }
    std::function<void(TRptObject *)> OnSelection;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const double k = PixelsParMm;
        // Uses the same walk as NoeudEn, so what is drawn and what a click finds stay at the same
        // place. A change to the layout belongs in Parcourir, not here.
        Parcourir([&](TRptObject &ABande, double ATop) {
            const double h = ABande.Num(QStringLiteral("Height"), 0);
            const QRectF titre(0, (ATop - Titre) * k, width() - 1, Titre * k);
            p.fillRect(titre, &ABande == FSelection ? QColor(255, 220, 150) : QColor(225, 232, 245));
            p.setPen(Qt::darkGray);
            p.drawText(titre.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       QStringLiteral("%1 : %2").arg(ABande.Kind(), ABande.Name()));
            p.drawLine(QPointF(0, (ATop + h) * k), QPointF(width(), (ATop + h) * k));
            for (const auto &o : ABande.Children()) {
                if (RptKind::IsBand(o->Kind()))
                    continue;
                const QRectF r(o->Num(QStringLiteral("Left")) * k, (ATop + o->Num(QStringLiteral("Top"))) * k,
                               o->Num(QStringLiteral("Width")) * k, o->Num(QStringLiteral("Height")) * k);
                p.setPen(QPen(o.get() == FSelection ? QColor(Qt::red) : QColor(Qt::black), 1));
                // A line runs from the top left to the bottom right corner of its rectangle, so a
                // height of 0 draws it horizontal and a width of 0 vertical.
                if (o->Kind() == RptKind::Line)
                    p.drawLine(r.topLeft(), r.bottomRight());
                else {
                    p.drawRect(r);
                    p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                               o->Kind() == RptKind::Text ? o->Prop(QStringLiteral("Text")) : o->Kind());
                }
            }
        });
    }
    void mousePressEvent(QMouseEvent *AEvent) override {
        // A click outside the bands passes null on, which the designer takes as selecting the
        // report itself.
        if (OnSelection)
            OnSelection(NoeudEn(AEvent->position()));
    }

private:
    // Every band of the page, nested ones included, with the top of its area in millimetres.
    void Parcourir(const std::function<void(TRptObject &, double)> &AVisite) const {
        if (!FPage)
            return;
        double y = 10;
        // A std::function rather than a plain lambda, because it calls itself for nested bands.
        // The shared y moves on through the recursion, so the next band on the page starts below
        // the nested ones.
        std::function<void(TRptObject &)> bande = [&](TRptObject &ABande) {
            y += Titre;
            AVisite(ABande, y);
            y += ABande.Num(QStringLiteral("Height"), 0);
            for (const auto &c : ABande.Children())
                if (RptKind::IsBand(c->Kind()))
                    bande(*c);
        };
        for (const auto &b : FPage->Children())
            if (RptKind::IsBand(b->Kind()))
                bande(*b);
    }

    TRptObject *FPage = nullptr;
    TRptObject *FSelection = nullptr;
};

// ---------------------------------------------------------------- designer

namespace {

const char *const FiltreRapportsConcepteur = "Rapports (*.fr3 *.kvr);;Tous les fichiers (*)";

QTableWidget *TableConcepteur(const QStringList &AColonnes, QWidget *AOwner) {
    auto *t = new QTableWidget(0, int(AColonnes.size()), AOwner);
    t->setHorizontalHeaderLabels(AColonnes);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->hide();
    return t;
}

// The tree keeps node addresses as plain numbers, without ownership. The top item holds 0 and so
// gives null, meaning the report. An address is good only until its node is removed, which is why
// the tree is rebuilt after each removal.
TRptObject *NoeudDe(const QTreeWidgetItem *AItem) {
    return AItem ? reinterpret_cast<TRptObject *>(AItem->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// Accepts null, so callers can pass FSelection without testing it first.
bool EstRequeteConcepteur(const TRptObject *AObjet) {
    return AObjet && AObjet->Kind() == RptPgKind::Query;
}

// Kinds the palette offers, with their captions.
struct TEntreePalette {
    QString Kind;
    const char *Caption;
};
// The order here is the order of the palette buttons. Ajouter decides from the kind where a new
// object goes, so an entry that is neither a band nor one of the two data kinds needs a selected
// band.
const std::vector<TEntreePalette> &PaletteConcepteur() {
    static const std::vector<TEntreePalette> p = {
        {RptKind::ReportTitle, "Titre du rapport"},
        {RptKind::PageHeader, "En-tête de page"},
        {RptKind::ColumnHeader, "En-tête de colonne"},
        {RptKind::MasterData, "Données maître"},
        {RptKind::DetailData, "Données détail"},
        {RptKind::GroupHeader, "En-tête de groupe"},
        {RptKind::GroupFooter, "Pied de groupe"},
        {RptKind::Footer, "Pied de données"},
        {RptKind::ReportSummary, "Récapitulatif"},
        {RptKind::PageFooter, "Pied de page"},
        {RptKind::Text, "Texte"},
        {RptKind::Line, "Ligne"},
        {RptKind::Rectangle, "Rectangle"},
        {RptKind::Picture, "Image"},
        {RptPgKind::Database, "Connexion"},
        {RptPgKind::Query, "Requête"},
    };
    return p;
}

} // namespace

TKvRptConcepteur::TKvRptConcepteur(QWidget *AOwner) : QMainWindow(AOwner) {
    setWindowTitle(QStringLiteral("Concepteur d'états"));
    resize(1100, 720);
    QToolBar *fichier = addToolBar(QStringLiteral("Fichier"));
    fichier->setObjectName(QStringLiteral("BarreFichier"));
    // Builds a button whose command runs inside a try block. An exception must not travel through
    // Qt's event loop, so it ends here as a message; Ajouter relies on this when it raises for
    // lack of a band.
    auto action = [this](QToolBar *ABar, const QString &ATexte, auto AFaire) {
        QAction *a = ABar->addAction(ATexte);
        connect(a, &QAction::triggered, this, [this, AFaire] {
            try {
                AFaire();
            } catch (const std::exception &e) {
                Prompts::ShowError(MessageException(e));
            }
        });
        return a;
    };
    action(fichier, QStringLiteral("Ouvrir"), [this] { OuvrirFichier(); });
    action(fichier, QStringLiteral("Enregistrer"), [this] {
        Enregistrer();
    })->setShortcut(QKeySequence::Save);
    action(fichier, QStringLiteral("Enregistrer sous"), [this] { EnregistrerSousDemande(); });
    // The editors are read first, so the preview shows what is on screen even if it was not saved.
    // pg is declared before the engine and therefore destroyed after it, which keeps it in
    // existence for the engine's whole life. AvantApercu gets the engine before PrepareReport, the
    // last moment at which it can influence the run.
    action(fichier, QStringLiteral("Aperçu"), [this] {
        LireScripts();
        LireVariables();
        TRptPgComposants pg;
        pg.SetDefaultDatabase(GetFactDatabase());
        TRptEngine e(*FReport);
        if (AvantApercu)
            AvantApercu(e);
        e.PrepareReport();
        if (ApercuRapport())
            ApercuRapport()(e.Prepared(), FReport->Name, this);
    });
    action(fichier, QStringLiteral("Supprimer"), [this] {
        if (!FSelection)
            return;
        TRptObject *parent = FSelection->Parent();
        TRptObject *ote = FSelection;
        // Kind and name are copied before the removal, because the node can no longer be read
        // afterwards.
        const bool connexion = ote->Kind() == RptPgKind::Database;
        const QString nom = ote->Name();
        // Cleared before the removal, since Changer hands FSelection to the tree and the page
        // view. With null, the report itself becomes the selection.
        FSelection = nullptr;
        parent->RemoveChildren([ote](const TRptObject &o) { return &o == ote; });
        if (connexion)
            RptPgConnexionRetiree(FReport->Root(), nom);
        Changer();
    });

    addToolBarBreak();
    QToolBar *palette = addToolBar(QStringLiteral("Palette"));
    palette->setObjectName(QStringLiteral("Palette"));
    for (const TEntreePalette &e : PaletteConcepteur()) {
        const QString kind = e.Kind;
        action(palette, QString::fromUtf8(e.Caption), [this, kind] { Ajouter(kind); });
    }

    FArbre = new QTreeWidget(this);
    FArbre->setHeaderHidden(true);
    auto *dockArbre = new QDockWidget(QStringLiteral("Structure"), this);
    dockArbre->setObjectName(QStringLiteral("DockStructure"));
    dockArbre->setWidget(FArbre);
    addDockWidget(Qt::LeftDockWidgetArea, dockArbre);
    // Clearing or refilling the tree also changes the current item. Without the counter test,
    // RemplirArbre would trigger a selection in the middle of its own work.
    connect(FArbre, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *AItem) {
        if (FRemplissage == 0)
            Selectionner(NoeudDe(AItem));
    });

    FProps = TableConcepteur({QStringLiteral("Propriété"), QStringLiteral("Valeur")}, this);
    auto *dockProps = new QDockWidget(QStringLiteral("Propriétés"), this);
    dockProps->setObjectName(QStringLiteral("DockProprietes"));
    dockProps->setWidget(FProps);
    addDockWidget(Qt::RightDockWidgetArea, dockProps);
    // Only the value column counts as input. The property is identified by the name stored as data
    // in the first column, because the text shown there is a translated caption.
    connect(FProps, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *AItem) {
        if (FRemplissage > 0 || AItem->column() != 1)
            return;
        try {
            SetPropriete(FProps->item(AItem->row(), 0)->data(Qt::UserRole).toString(), AItem->text());
        } catch (const std::exception &e) {
            // The rejected text is still in the cell at this point; refilling the table brings the
            // stored value back.
            Prompts::ShowError(MessageException(e));
            RemplirProprietes();
        }
    });

    FOnglets = new QTabWidget(this);
    setCentralWidget(FOnglets);
    auto *defile = new QScrollArea(FOnglets);
    FVue = new TKvRptVuePage(defile);
    FVue->OnSelection = [this](TRptObject *o) { Selectionner(o); };
    defile->setWidget(FVue);
    defile->setBackgroundRole(QPalette::Dark);
    FOnglets->addTab(defile, QStringLiteral("Page"));

    FScript = new Tkv7SynEdit(FOnglets);
    FOnglets->addTab(FScript, QStringLiteral("Script du rapport"));
    FEvenement = new Tkv7SynEdit(FOnglets);
    FOnglets->addTab(FEvenement, QStringLiteral("Évènement avant impression"));

    auto *requete = new QSplitter(Qt::Horizontal, FOnglets);
    auto *gauche = new QSplitter(Qt::Vertical, requete);
    FSql = new Tkv7SynEdit(gauche);
    FParams = TableConcepteur({QStringLiteral("Nom"), QStringLiteral("Type"), QStringLiteral("Expression")},
                              gauche);
    auto *droite = new QSplitter(Qt::Vertical, requete);
    FTables = new QListWidget(droite);
    FChamps = new QListWidget(droite);
    // The fields are cleared first, so a failed read leaves an empty list rather than the fields
    // of the table chosen before. They are read completely before the first is shown.
    connect(FTables, &QListWidget::currentTextChanged, this, [this](const QString &ATable) {
        FChamps->clear();
        if (ATable.isEmpty() || !GetFactDatabase())
            return;
        try {
            TfrxEnginePg moteur(GetFactDatabase());
            std::vector<TfrxEnginePg::TChamp> champs;
            moteur.ReadFieldList(ATable, champs);
            for (const auto &c : champs)
                FChamps->addItem(c.Name);
        } catch (const std::exception &e) {
            Prompts::ShowError(MessageException(e));
        }
    });
    requete->setStretchFactor(0, 3);
    requete->setStretchFactor(1, 1);
    FOnglets->addTab(requete, QStringLiteral("Requête"));

    FVariables = TableConcepteur({QStringLiteral("Variable"), QStringLiteral("Valeur")}, FOnglets);
    FOnglets->addTab(FVariables, QStringLiteral("Variables"));
    FSource = new QPlainTextEdit(FOnglets);
    FSource->setReadOnly(true);
    FOnglets->addTab(FSource, QStringLiteral("Source XML"));
    // The editors are read before the XML is produced, so the source tab shows the latest text.
    // Nothing happens until Ouvrir has supplied a report.
    connect(FOnglets, &QTabWidget::currentChanged, this, [this] {
        if (FReport && FRemplissage == 0) {
            LireScripts();
            LireVariables();
            RemplirSource();
        }
    });
}

TKvRptConcepteur::~TKvRptConcepteur() = default;

// The report is borrowed and edited directly, so it must outlive its use by the window. A modal
// call returns only once the window has closed; a non-modal one returns at once.
void TKvRptConcepteur::Ouvrir(TRptReport &AReport, bool AModal) {
    FReport = &AReport;
    // Set directly and not through Selectionner, which would first read the editors: they still
    // hold the previous report's texts, and these would be written into the new one.
    FSelection = nullptr;
    Actualiser();
    FModifie = false;
    if (AModal) {
        setWindowModality(Qt::ApplicationModal);
        show();
        // The nested loop keeps the caller waiting while the window still gets its events. FBoucle
        // points to a local object, so it is valid only during exec and is reset straight after;
        // closeEvent uses it to end the wait.
        QEventLoop boucle;
        FBoucle = &boucle;
        boucle.exec();
        FBoucle = nullptr;
        setWindowModality(Qt::NonModal);
    } else {
        setWindowModality(Qt::NonModal);
        show();
        raise();
    }
}

bool TKvRptConcepteur::EstOuvert() const {
    return isVisible();
}

void TKvRptConcepteur::AuPremierPlan() {
    showMaximized();
    raise();
    activateWindow();
}

void TKvRptConcepteur::closeEvent(QCloseEvent *AEvent) {
    if (FReport && FModifie) {
        const TPromptResult r =
            Prompts::Confirm(QStringLiteral("Enregistrer les modifications du rapport ?"), pbYesNoCancel);
        // Cancelling, or answering yes and then not completing the save, keeps the window open,
        // and in a modal run the loop goes on. Answering no only skips the save: changes already
        // applied to the report object stay in it.
        if (r == TPromptResult::Cancel || (r == TPromptResult::Yes && !Enregistrer())) {
            AEvent->ignore();
            return;
        }
    }
    AEvent->accept();
    FModifie = false;
    if (FBoucle)
        FBoucle->quit();
}

// Reads the editors, then takes one of three ways: the owner's handler if there is one, the file
// dialog for a report without a file name, or a direct write to its file. The modified mark is
// cleared only after success, so a cancelled dialog leaves closeEvent asking again.
bool TKvRptConcepteur::Enregistrer() {
    if (!FReport)
        return false;
    LireScripts();
    LireVariables();
    bool fait;
    if (OnEnregistrer)
        fait = OnEnregistrer(*FReport, false);
    else if (FReport->FileName.isEmpty())
        fait = EnregistrerSous();
    else {
        FReport->SaveToFile(FReport->FileName);
        fait = true;
    }
    if (fait)
        FModifie = false;
    RemplirSource();
    return fait;
}

bool TKvRptConcepteur::EnregistrerSousDemande() {
    if (!FReport)
        return false;
    LireScripts();
    LireVariables();
    // The second argument tells the handler that a new destination is wanted; Enregistrer passes
    // false for a save in place.
    const bool fait = OnEnregistrer ? OnEnregistrer(*FReport, true) : EnregistrerSous();
    if (fait)
        FModifie = false;
    return fait;
}

// Does not read the editors itself: Enregistrer and EnregistrerSousDemande do so before calling
// it. Returns false when the user cancels.
bool TKvRptConcepteur::EnregistrerSous() {
    if (!FReport)
        return false;
    QString chemin = FReport->FileName;
    if (!Prompts::ChoisirFichierEnregistrer(QStringLiteral("Enregistrer le rapport sous"),
                                            QString::fromUtf8(FiltreRapportsConcepteur), chemin))
        return false;
    // The file is written before its name is adopted, so if writing raises, the report keeps its
    // former name and its modified mark.
    FReport->SaveToFile(chemin);
    FReport->FileName = chemin;
    FModifie = false;
    // The file name is one of the rows shown when the report itself is selected.
    RemplirProprietes();
    return true;
}

bool TKvRptConcepteur::OuvrirFichier() {
    if (!FReport)
        return false;
    QString chemin = FReport->FileName;
    if (!Prompts::ChoisirFichierOuvrir(QStringLiteral("Ouvrir un rapport"),
                                       QString::fromUtf8(FiltreRapportsConcepteur), chemin))
        return false;
    FReport->LoadFromFile(chemin);
    FReport->FileName = chemin;
    // The old selection pointed into the content that was just replaced. As in Ouvrir, it is reset
    // directly, so that no editor text of the old content is written into the new one.
    FSelection = nullptr;
    Actualiser();
    FModifie = false;
    return true;
}

// Fills the whole window from the report. RemplirArbre ends by selecting FSelection, which also
// refreshes the properties, the query tab, the event editor and the page view, so FSelection must
// be null or valid for the current report.
void TKvRptConcepteur::Actualiser() {
    ++FRemplissage;
    FScript->setText(FReport ? FReport->Script : QString());
    --FRemplissage;
    RemplirArbre();
    RemplirVariables();
    RemplirSource();
    // The tables are read only while the list is empty, so later refreshes do not query the
    // database again.
    if (GetFactDatabase() && FTables->count() == 0) {
        try {
            TfrxEnginePg moteur(GetFactDatabase());
            QStringList tables;
            moteur.ReadTableList(tables);
            FTables->addItems(tables);
        } catch (const std::exception &e) {
            // The designer stays usable without the table list of an unreachable dossier.
            FTables->addItem(MessageException(e));
        }
    }
}

// Climbs from the selection to the page that holds it. With nothing selected, or a node that lies
// under no such page, such as a query, the first page is used; null means the report has none.
// FReport must be set.
TRptObject *TKvRptConcepteur::PageCourante() const {
    for (TRptObject *o = FSelection; o; o = o->Parent())
        if (o->Kind() == RptKind::Page)
            return o;
    const auto pages = FReport->Pages();
    return pages.empty() ? nullptr : pages.front();
}

// Takes the lowest free number, so gaps are reused: if X1 and X3 exist, kind X gets X2.
QString TKvRptConcepteur::NomLibre(const QString &AKind) const {
    for (int i = 1;; ++i) {
        const QString nom = AKind + QString::number(i);
        if (!FReport->Find(nom))
            return nom;
    }
}

TRptObject &TKvRptConcepteur::Ajouter(const QString &AKind) {
    if (!FReport)
        throw Exception(QStringLiteral("Aucun rapport n'est ouvert dans le concepteur."));
    // Must come before FSelection changes. The editors still show the old node, and the refresh at
    // the end replaces their texts without reading them.
    LireScripts();
    TRptObject *ajoute = nullptr;
    if (RptKind::IsBand(AKind)) {
        // A new band always goes directly on the page, even when another band is selected. A
        // report without a page gets one first.
        TRptObject *page = PageCourante();
        if (!page)
            page = &FReport->AddPage(NomLibre(RptKind::Page));
        ajoute = &page->Add(AKind, NomLibre(AKind));
        ajoute->SetNum(QStringLiteral("Height"), 10);
    } else if (AKind == RptPgKind::Database || AKind == RptPgKind::Query) {
        // Connections and queries live on a data page, not on a printed one. The first data page
        // is used, and one is created when there is none.
        const auto donnees = FReport->Pages(RptKind::DataPage);
        TRptObject &page =
            donnees.empty() ? FReport->AddDataPage(QStringLiteral("Donnees")) : *donnees.front();
        if (AKind == RptPgKind::Database)
            ajoute = &RptAjouterConnexionPg(page, NomLibre(AKind));
        else {
            ajoute = &RptAjouterRequetePg(page, NomLibre(AKind), QString());
            RptPgDesignCreate(*ajoute);
        }
    } else {
        // Looks for the nearest band, starting with the selection itself: with a text selected,
        // the new object lands in the same band beside it. If no band is found, this raises before
        // anything is added.
        TRptObject *bande = FSelection;
        while (bande && !RptKind::IsBand(bande->Kind()))
            bande = bande->Parent();
        if (!bande)
            throw Exception(QStringLiteral("Choisissez d'abord la bande qui recevra l'objet."));
        ajoute = &bande->Add(AKind, NomLibre(AKind));
        ajoute->SetNum(QStringLiteral("Left"), 0);
        ajoute->SetNum(QStringLiteral("Top"), 0);
        // In millimetres: a line starts as a horizontal stroke of 50, other objects as a box of 40
        // by 5, both in the band's top left corner.
        ajoute->SetNum(QStringLiteral("Width"), AKind == RptKind::Line ? 50 : 40);
        ajoute->SetNum(QStringLiteral("Height"), AKind == RptKind::Line ? 0 : 5);
        if (AKind == RptKind::Text)
            ajoute->SetProp(QStringLiteral("Text"), QStringLiteral("Texte"));
    }
    // Assigned before Changer, so that the refresh selects the new node and finds no change of
    // selection that would make it read the editors.
    FSelection = ajoute;
    Changer();
    return *ajoute;
}

void TKvRptConcepteur::Selectionner(TRptObject *AObjet) {
    // The editors belong to the node being left, so they are read before FSelection moves on; the
    // other way round, its event or SQL would be written into the new node. When AObjet is already
    // FSelection nothing is read, and the panels are simply refilled from the report. Code that
    // has just added, removed or loaded nodes depends on this.
    if (FReport && FSelection != AObjet)
        LireScripts();
    FSelection = AObjet;
    ++FRemplissage;
    // Finds the item by the stored address. For null the top item matches, since it holds 0. The
    // counter keeps setCurrentItem from calling back into this method.
    for (QTreeWidgetItemIterator it(FArbre); *it; ++it)
        if (NoeudDe(*it) == AObjet)
            FArbre->setCurrentItem(*it);
    --FRemplissage;
    RemplirProprietes();
    RemplirRequete();
    ++FRemplissage;
    FEvenement->setText(FSelection ? FSelection->Prop(QStringLiteral("OnBeforePrint")) : QString());
    // Editable only for bands, in step with LireScripts, which writes this event back only when a
    // band is selected.
    FEvenement->setReadOnly(!FSelection || !RptKind::IsBand(FSelection->Kind()));
    --FRemplissage;
    FVue->SetPage(FReport ? PageCourante() : nullptr, FSelection);
}

void TKvRptConcepteur::SetPropriete(const QString &ANom, const QString &AValeur) {
    if (!FReport)
        return;
    // With nothing selected the rows are the report's own fields. TwoPasses is on only for the
    // text "1"; other entries turn it off.
    if (!FSelection) {
        if (ANom == QLatin1String("Name"))
            FReport->Name = AValeur;
        else if (ANom == QLatin1String("Description"))
            FReport->Description = AValeur;
        else if (ANom == QLatin1String("TwoPasses"))
            FReport->TwoPasses = AValeur.trimmed() == QLatin1String("1");
        else if (ANom == QLatin1String("FileName"))
            FReport->FileName = AValeur.trimmed();
    } else if (ANom == QLatin1String("Name")) {
        const QString nom = AValeur.trimmed();
        // Names must be unique in the report. Finding the selected node itself is allowed, so
        // entering its present name again is accepted.
        if (nom.isEmpty() || (FReport->Find(nom) && FReport->Find(nom) != FSelection))
            throw Exception(QStringLiteral("Le nom « %1 » est vide ou déjà pris dans ce rapport.").arg(nom));
        FSelection->SetName(nom);
    } else {
        static const QStringList mesures = {QStringLiteral("Left"), QStringLiteral("Top"),
                                            QStringLiteral("Width"), QStringLiteral("Height")};
        if (mesures.contains(ANom)) {
            bool ok = false;
            // A decimal comma is accepted as well as a point: "12,5" is stored as 12.5. "abc" and
            // "-3" are refused before the node is touched, while 0 is allowed, as a line's height
            // needs it.
            const double v = QString(AValeur).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (!ok || v < 0)
                throw Exception(
                    QStringLiteral("%1 : une longueur positive en millimètres est attendue.").arg(ANom));
            FSelection->SetNum(ANom, v);
        } else
            FSelection->SetProp(ANom, AValeur);
    }
    Changer();
}

// To be called after a change to the model, with FSelection already valid. The tree is rebuilt
// first, and its final step refreshes the panels that depend on the selection.
void TKvRptConcepteur::Changer() {
    FModifie = true;
    RemplirArbre();
    RemplirSource();
}

void TKvRptConcepteur::RemplirArbre() {
    // clear() changes the current item and would otherwise reach Selectionner through the tree's
    // signal with a null item.
    ++FRemplissage;
    FArbre->clear();
    if (FReport) {
        auto *racine = new QTreeWidgetItem(
            FArbre, {FReport->Name.isEmpty() ? QStringLiteral("Rapport") : FReport->Name});
        racine->setData(0, Qt::UserRole, quintptr(0));
        std::function<void(QTreeWidgetItem *, TRptObject &)> ajouter = [&](QTreeWidgetItem *AParent,
                                                                           TRptObject &o) {
            auto *it = new QTreeWidgetItem(AParent, {QStringLiteral("%1 (%2)").arg(o.Name(), o.Kind())});
            it->setData(0, Qt::UserRole, quintptr(&o));
            // Parameters are left out because they are edited in the query tab's table.
            // LireScripts also deletes and recreates them, so an address kept here would not last.
            for (const auto &c : o.Children())
                if (c->Kind() != RptKind::Parameter)
                    ajouter(it, *c);
        };
        for (const auto &p : FReport->Root().Children())
            ajouter(racine, *p);
        FArbre->expandAll();
    }
    --FRemplissage;
    // Called after the counter is back down, because Selectionner may have to read the editors and
    // LireScripts does nothing while the counter is raised.
    Selectionner(FSelection);
}

namespace {
// The caption of a property in the property list: the report file keeps its own names, the
// user reads French ones. A name of no known property is shown as it stands.
QString LibelleProprieteConcepteur(const QString &ANom) {
    // For display only. Code that needs the property must use the name stored with the row, never
    // this caption.
    static const QHash<QString, QString> libelles = {{"Name", "Nom"},
                                                     {"Description", "Description"},
                                                     {"TwoPasses", "Deux passes"},
                                                     {"FileName", "Fichier"},
                                                     {"Left", "Gauche"},
                                                     {"Top", "Haut"},
                                                     {"Width", "Largeur"},
                                                     {"Height", "Hauteur"},
                                                     {"Text", "Texte"},
                                                     {"DataSet", "Jeu de données"},
                                                     {"DataField", "Champ"},
                                                     {"DisplayFormat", "Format d'affichage"},
                                                     {"FontName", "Police"},
                                                     {"FontSize", "Taille de police"},
                                                     {"FontColor", "Couleur du texte"},
                                                     {"Bold", "Gras"},
                                                     {"Italic", "Italique"},
                                                     {"HAlign", "Alignement horizontal"},
                                                     {"VAlign", "Alignement vertical"},
                                                     {"WordWrap", "Retour à la ligne"},
                                                     {"Frame", "Cadre"},
                                                     {"FrameColor", "Couleur du cadre"},
                                                     {"FrameWidth", "Épaisseur du cadre"},
                                                     {"Fill", "Remplissage"},
                                                     {"Color", "Couleur"},
                                                     {"Visible", "Visible"},
                                                     {"Stretch", "Étirement"},
                                                     {"HideZeros", "Masquer les zéros"},
                                                     {"Condition", "Condition"},
                                                     {"StartNewPage", "Nouvelle page"},
                                                     {"PaperWidth", "Largeur du papier"},
                                                     {"PaperHeight", "Hauteur du papier"},
                                                     {"LeftMargin", "Marge gauche"},
                                                     {"RightMargin", "Marge droite"},
                                                     {"TopMargin", "Marge haute"},
                                                     {"BottomMargin", "Marge basse"},
                                                     {"Columns", "Colonnes"},
                                                     {"ColumnWidth", "Largeur de colonne"},
                                                     {"ColumnPositions", "Positions des colonnes"},
                                                     {"EndlessHeight", "Hauteur illimitée"},
                                                     {"Duplex", "Recto verso"},
                                                     {"Bin", "Bac"},
                                                     {"BinOtherPages", "Bac des autres pages"},
                                                     {"Image", "Image"},
                                                     {"Expression", "Expression"},
                                                     {"DataType", "Type de données"},
                                                     {"KeyFieldName", "Champ clé"},
                                                     {"Params", "Paramètres"},
                                                     {"Database", "Base de données"},
                                                     {"DatabaseName", "Nom de la base"},
                                                     {"Host", "Serveur"},
                                                     {"Port", "Port"},
                                                     {"UserName", "Utilisateur"},
                                                     {"Password", "Mot de passe"},
                                                     {"Connexion", "Connexion"}};
    return libelles.value(ANom, ANom);
}
} // namespace

void TKvRptConcepteur::RemplirProprietes() {
    ++FRemplissage;
    QList<QPair<QString, QString>> lignes;
    // Without a report the list stays empty, and so does the table.
    if (!FReport) {
    } else if (!FSelection) {
        lignes = {
            {QStringLiteral("Name"), FReport->Name},
            {QStringLiteral("Description"), FReport->Description},
            {QStringLiteral("TwoPasses"), FReport->TwoPasses ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("FileName"), FReport->FileName}};
    } else {
        lignes << qMakePair(QStringLiteral("Name"), FSelection->Name());
        QStringList vus;
        // Adds a measure even if the node does not store it, shown as "0", so the user can fill it
        // in. A band offers only Height, an object placed in a band all four, and pages and data
        // components none. vus records what was added, so the loop over stored properties does not
        // list it twice.
        auto mesure = [&](const QString &ANom) {
            if (FSelection->Kind() != RptKind::Page && FSelection->Kind() != RptKind::DataPage &&
                (RptKind::IsBand(FSelection->Kind())
                     ? ANom == QLatin1String("Height")
                     : FSelection->Parent() && RptKind::IsBand(FSelection->Parent()->Kind()))) {
                lignes << qMakePair(ANom, FSelection->Prop(ANom, QStringLiteral("0")));
                vus << ANom;
            }
        };
        for (const char *m : {"Left", "Top", "Width", "Height"})
            mesure(QString::fromLatin1(m));
        // The event and a query's SQL are left out because they have their own editors; a second
        // copy here could disagree with them.
        for (const auto &p : FSelection->Props())
            if (!vus.contains(p.first) && p.first != QLatin1String("OnBeforePrint") &&
                !(EstRequeteConcepteur(FSelection) && p.first == QLatin1String("SQL")))
                lignes << p;
        // A computed text, not a stored property, which is why its cell is made read-only below.
        if (EstRequeteConcepteur(FSelection))
            lignes << qMakePair(QStringLiteral("Connexion"), RptPgTexteDatabase(*FSelection));
    }
    FProps->setRowCount(int(lignes.size()));
    for (int i = 0; i < lignes.size(); ++i) {
        auto *nom = new QTableWidgetItem(LibelleProprieteConcepteur(lignes[i].first));
        // The name the report uses travels with the row; the change handler reads it back from
        // here.
        nom->setData(Qt::UserRole, lignes[i].first);
        nom->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        FProps->setItem(i, 0, nom);
        auto *val = new QTableWidgetItem(lignes[i].second);
        if (lignes[i].first == QLatin1String("Connexion"))
            val->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        FProps->setItem(i, 1, val);
    }
    --FRemplissage;
}

// For anything but a query the tab is emptied and locked, so no SQL can be typed that LireScripts
// would have no node to store in.
void TKvRptConcepteur::RemplirRequete() {
    ++FRemplissage;
    const bool requete = EstRequeteConcepteur(FSelection);
    FSql->setText(requete ? FSelection->Prop(QStringLiteral("SQL")) : QString());
    FSql->setReadOnly(!requete);
    FParams->setRowCount(0);
    if (requete)
        for (const TRptParam &p : TRptReport::Params(*FSelection)) {
            const int r = FParams->rowCount();
            FParams->insertRow(r);
            FParams->setItem(r, 0, new QTableWidgetItem(p.Name));
            FParams->setItem(r, 1, new QTableWidgetItem(p.DataType));
            FParams->setItem(r, 2, new QTableWidgetItem(p.Expression));
        }
    if (requete)
        FParams->insertRow(FParams->rowCount()); // a new parameter goes on the empty line
    FParams->setEnabled(requete);
    --FRemplissage;
}

void TKvRptConcepteur::RemplirVariables() {
    ++FRemplissage;
    // Rows are rebuilt from the report, so lines left without a name disappear at the next refill.
    FVariables->setRowCount(0);
    if (FReport) {
        for (const TRptVariable &v : FReport->Variables) {
            const int r = FVariables->rowCount();
            FVariables->insertRow(r);
            FVariables->setItem(r, 0, new QTableWidgetItem(v.Name));
            FVariables->setItem(r, 1, new QTableWidgetItem(v.Value));
        }
        FVariables->insertRow(FVariables->rowCount()); // a new variable goes on the empty line
    }
    --FRemplissage;
}

void TKvRptConcepteur::RemplirSource() {
    // Serialises the whole report as it stands. Text still in the editors is missing unless
    // LireScripts and LireVariables ran before.
    FSource->setPlainText(FReport ? QString::fromUtf8(FReport->SaveToBytes()) : QString());
}

// Rebuilds the list from the table and compares it with the report, so that merely looking at the
// tab does not mark the report as modified.
void TKvRptConcepteur::LireVariables() {
    if (!FReport || FRemplissage > 0)
        return;
    std::vector<TRptVariable> vars;
    for (int r = 0; r < FVariables->rowCount(); ++r) {
        const QTableWidgetItem *n = FVariables->item(r, 0);
        const QTableWidgetItem *v = FVariables->item(r, 1);
        // A cell never edited may have no item, hence the null tests. A blank name drops the line,
        // which is how a variable is deleted and why the empty last line is harmless. Names are
        // trimmed, values kept as typed.
        if (n && !n->text().trimmed().isEmpty())
            vars.push_back({n->text().trimmed(), v ? v->text() : QString()});
    }
    // The sizes are compared first; the loop runs only when they match, so the index is valid in
    // both lists.
    bool change = vars.size() != FReport->Variables.size();
    for (size_t i = 0; !change && i < vars.size(); ++i)
        change = vars[i].Name != FReport->Variables[i].Name || vars[i].Value != FReport->Variables[i].Value;
    if (change) {
        FReport->Variables = std::move(vars);
        FModifie = true;
        // Refills the table so that it again ends with an empty line. With one variable and a
        // second typed on the empty line, vars has 2 entries against 1, and the table then grows
        // to 3 rows.
        RemplirVariables();
    }
}

// Writes the editors back into the report and into FSelection, which must still be the node they
// were filled from. Each text is stored only if it differs, so calling this often is harmless and
// FModifie rises only for a real edit. While widgets are being filled it does nothing, as they may
// be half filled.
void TKvRptConcepteur::LireScripts() {
    if (!FReport || FRemplissage > 0)
        return;
    if (FScript->text() != FReport->Script) {
        FReport->Script = FScript->text();
        FModifie = true;
    }
    // A band without the event gives an empty text here, so an empty editor does not create the
    // property.
    if (FSelection && RptKind::IsBand(FSelection->Kind()) &&
        FEvenement->text() != FSelection->Prop(QStringLiteral("OnBeforePrint"))) {
        FSelection->SetProp(QStringLiteral("OnBeforePrint"), FEvenement->text());
        FModifie = true;
    }
    if (EstRequeteConcepteur(FSelection)) {
        if (FSql->text() != FSelection->Prop(QStringLiteral("SQL"))) {
            FSelection->SetProp(QStringLiteral("SQL"), FSql->text());
            FModifie = true;
        }
        std::vector<TRptParam> params;
        for (int r = 0; r < FParams->rowCount(); ++r) {
            // A cell without an item reads as empty text, as on the last line before the user
            // types there.
            auto texte = [&](int c) {
                return FParams->item(r, c) ? FParams->item(r, c)->text().trimmed() : QString();
            };
            // The table shows name, type, expression, but the structure takes name, expression,
            // type, hence columns 0, 2, 1. A line "D1", blank, "5" becomes parameter D1 of type
            // String with expression 5; a line without a name is skipped.
            if (!texte(0).isEmpty())
                params.push_back(
                    {texte(0), texte(2), texte(1).isEmpty() ? QStringLiteral("String") : texte(1)});
        }
        const auto avant = TRptReport::Params(*FSelection);
        bool change = avant.size() != params.size();
        for (size_t i = 0; !change && i < params.size(); ++i)
            change = avant[i].Name != params[i].Name || avant[i].Expression != params[i].Expression ||
                     avant[i].DataType != params[i].DataType;
        // On any difference the whole set is replaced, not patched: the old parameter nodes go and
        // the new ones are added in table order, which also covers renames and deletions. Other
        // children of the query are kept.
        if (change) {
            FSelection->RemoveChildren([](const TRptObject &o) { return o.Kind() == RptKind::Parameter; });
            for (const TRptParam &p : params)
                TRptReport::AddParam(*FSelection, p);
            FModifie = true;
        }
    }
}
