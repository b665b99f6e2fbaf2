/*
 * Shows a workbook under a ribbon in a modal dialog and runs the import of its sheets. A
 * registration at the end of the code puts a maker of this window into Tkv7ImporterCsv, and that
 * maker lends it the importer. The constructor builds the ribbon from a constant table whose
 * button names are matched to actions, then gives the same importer to the workbook widget. Clicks
 * go through TraiterAction to the workbook, its active sheet or a method of the dialog. While the
 * workbook reports a run through OnExecution, the ribbon commands and sheet tabs are disabled.
 */
#include "exchange/Kv7ImportationCsvGrid.h"

#include "exchange/Kv7ImporterCsv.h"
#include "exchange/Kv7ImporterCsvEditor.h"
#include "exchange/Kv7ImporterCsvScript.h"
#include "exchange/Kv7SpreadSheet.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/workbook/Workbook.h"

#include <QtCore/QFileInfo>
#include <QtGui/QTextDocument>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace {

// The bars of the ribbon: tab, bar name, bar caption, then its buttons (name, caption, hint).
struct FenImpBouton {
    // The key that ties a button to its action in Construire. The same name in two bars means one
    // shared button.
    const char *Nom;
    const char *Titre;
    const char *Hint;
};
struct FenImpBarre {
    // Both the caption of the tab and, after "tab", its object name. Bars with the same value join
    // one tab, and tabs appear in the order of their first bar.
    const char *Onglet;
    const char *Nom;
    const char *Titre;
    std::vector<FenImpBouton> Boutons;
};

// Built once, on the first call. The accented captions are narrow literals that Construire decodes
// with fromUtf8, so this source must stay in UTF-8.
const std::vector<FenImpBarre> &FenImpBarres() {
    static const std::vector<FenImpBarre> b = {
        {"File",
         "barCommon",
         "Common",
         {{"btNouveau", "&Nouveau", "Nouveau classeur"},
          {"btEnregistrerSous", "Enregistrer sous", "Enregistrer sous"}}},
        {"File",
         "barPrint",
         "Print",
         {{"btImprimer", "Imprimer", "Imprimer"}, {"btApercu", "Aperçu", "Aperçu avant impression"}}},
        {"File",
         "barVelmor",
         "Velmor importation",
         {{"btOuvrir", "&Ouvrir", "Open"},
          {"btParametres", "Paramètres", "Paramètres"},
          {"btExecuter", "Exécuter", "Exécuter"}}},
        {"Home",
         "barClipboard",
         "Clipboard",
         {{"btCouper", "Couper", "Couper"},
          {"btCopier", "Copier", "Copier"},
          {"btColler", "Coller", "Coller"}}},
        {"Home",
         "barCells",
         "Cells",
         {{"btInsererLigne", "Insérer une ligne", "Insérer une ligne"},
          {"btSupprimerLigne", "Supprimer la ligne", "Supprimer la ligne"},
          {"btInsererColonne", "Insérer une colonne", "Insérer une colonne"},
          {"btSupprimerColonne", "Supprimer la colonne", "Supprimer la colonne"},
          {"btInsererFeuille", "Insérer une feuille", "Insérer une feuille"},
          {"btSupprimerFeuille", "Supprimer la feuille", "Supprimer la feuille"}}},
        {"Home",
         "barEditing",
         "Editing",
         {{"btEffacer", "Effacer", "Effacer le contenu"}, {"btRechercher", "Rechercher", "Rechercher"}}},
        {"Data",
         "barSortFilter",
         "Sort Filter",
         {{"btTriCroissant", "Tri croissant", "Trier de A à Z"},
          {"btTriDecroissant", "Tri décroissant", "Trier de Z à A"}}},
        {"Data",
         "barImporter",
         "Importer csv",
         {{"btOuvrir", "&Ouvrir", "Open"},
          {"btParametres", "Paramètres", "Paramètres"},
          {"btExecuter", "Exécuter", "Exécuter"}}},
        {"View",
         "barZoom",
         "Zoom",
         {{"btZoomPlus", "Zoom avant", "Zoom avant"},
          {"btZoomMoins", "Zoom arrière", "Zoom arrière"},
          {"btZoom100", "100%", "Zoom à 100%"}}},
        {"View",
         "barVolets",
         "Window",
         {{"btFigerVolets", "Figer les volets",
           "Figer les lignes au-dessus et les colonnes à gauche de la cellule active (ou libérer les "
           "volets)"}}},
    };
    return b;
}

// The cells a sheet holds, as a table to print.
QString FenImpHtml(const TWbSheet &ASheet, const TWorkbook &ABook) {
    QString h = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">");
    const int colonnes = ASheet.ColCount();
    for (int r = 0; r < ASheet.RowCount(); ++r) {
        h += QStringLiteral("<tr>");
        for (int c = 0; c < colonnes; ++c) {
            // A position without a cell gives null here but still gets an empty td, which keeps
            // the later columns aligned.
            const TWbCell *cell = ASheet.Cell(r, c);
            QString style;
            // Style 0 and an index past the style list print without colours: with three styles,
            // only 1 and 2 pass this test.
            if (cell && cell->Style > 0 && size_t(cell->Style) < ABook.Styles().size()) {
                const TWbStyle &s = ABook.Styles()[size_t(cell->Style)];
                if (s.Fill.isValid())
                    style += QStringLiteral("background-color:%1;").arg(s.Fill.name());
                if (s.FontColor.isValid())
                    style += QStringLiteral("color:%1;").arg(s.FontColor.name());
            }
            // Both arguments go into one arg call, so a cell text that itself contains %1 is not
            // substituted again. Escaping makes a text such as <b> print as typed.
            h += QStringLiteral("<td style=\"%1\">%2</td>")
                     .arg(style, (cell ? cell->Text : QString()).toHtmlEscaped());
        }
        h += QStringLiteral("</tr>");
    }
    return h + QStringLiteral("</table>");
}

} // namespace

// AImporterCsv is kept by address and not deleted here, so it must outlive the dialog.
TFokv7ImportationCsvGrid::TFokv7ImportationCsvGrid(QWidget *AOwner, Tkv7ImporterCsv *AImporterCsv,
                                                   bool ASetupVisible)
    : QDialog(AOwner), FImporterCsv(AImporterCsv) {
    setObjectName(QStringLiteral("Fokv7ImportationCsvGrid"));
    setWindowTitle(QStringLiteral("Importation à partir d'un fichier excel"));
    setSizeGripEnabled(true);
    FMessenger = new TMessenger(this);
    FMessenger->OnMessage = [this](int AMsg, qintptr, qintptr) {
        if (AMsg != MsgChoixScript)
            return false;
        TraiterAction([&] { ChoixScript(); });
        return true;
    };
    // Has to come first: it creates classeur, which the following lines use.
    Construire();
    classeur->SetImporterCsv(FImporterCsv);
    classeur->OnExecution = [this](bool b) { EtatExecution(b); };
    resize(1008, 761);
    // Centres on the owner's window, or on the active window when there is no owner; with neither,
    // no position is set. Over a 1920 by 1080 window at 0,0, a dialog of 1008 by 761 goes to
    // 456,159.
    if (QWidget *p = AOwner ? AOwner->window() : QApplication::activeWindow()) {
        QRect r(QPoint(), size());
        r.moveCenter(p->geometry().center());
        move(r.topLeft());
    }
    // Posted rather than called: ChoixScript may open the parameter editor modally, which would
    // hold up the constructor before this window is shown.
    if (ASetupVisible)
        FMessenger->Post(MsgChoixScript);
}

TFokv7ImportationCsvGrid::~TFokv7ImportationCsvGrid() {
    // classeur is a child widget, destroyed by the QWidget base after this body has run. Without
    // the callback it can no longer reach EtatExecution on a half-destroyed dialog.
    classeur->OnExecution = nullptr;
}

void TFokv7ImportationCsvGrid::Construire() {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    FBarManager = new TBarManager(this, QStringLiteral("dxBarManager"));
    FRibbon = new TRibbon(FBarManager, this);
    FRibbon->setObjectName(QStringLiteral("Ribbon"));
    FRibbon->SetApplicationMenuShown(false);
    classeur = new Tkv7SpreadSheet(this);
    classeur->setObjectName(QStringLiteral("classeur"));

    // Holds one entry for each button name of FenImpBarres. The lambdas ask for the active sheet
    // at the click, so they follow a change of sheet.
    const std::map<QString, std::function<void()>> actions = {
        {QStringLiteral("btNouveau"), [this] { Nouveau(); }},
        {QStringLiteral("btEnregistrerSous"), [this] { EnregistrerSous(); }},
        {QStringLiteral("btImprimer"), [this] { Imprimer(); }},
        {QStringLiteral("btApercu"), [this] { Apercu(); }},
        {QStringLiteral("btOuvrir"), [this] { Ouvrir(); }},
        {QStringLiteral("btParametres"), [this] { Parametres(); }},
        {QStringLiteral("btExecuter"), [this] { Executer(); }},
        {QStringLiteral("btCouper"), [this] { classeur->ActiveSheet()->Couper(); }},
        {QStringLiteral("btCopier"), [this] { classeur->ActiveSheet()->Copier(); }},
        {QStringLiteral("btColler"), [this] { classeur->ActiveSheet()->Coller(); }},
        {QStringLiteral("btInsererLigne"),
         [this] { classeur->ActiveSheet()->InsererLignes(classeur->ActiveSheet()->FocusedRow()); }},
        {QStringLiteral("btSupprimerLigne"),
         [this] { classeur->ActiveSheet()->SupprimerLignes(classeur->ActiveSheet()->FocusedRow()); }},
        {QStringLiteral("btInsererColonne"),
         [this] { classeur->ActiveSheet()->InsererColonnes(classeur->ActiveSheet()->FocusedCol()); }},
        {QStringLiteral("btSupprimerColonne"),
         [this] { classeur->ActiveSheet()->SupprimerColonnes(classeur->ActiveSheet()->FocusedCol()); }},
        {QStringLiteral("btInsererFeuille"), [this] { classeur->InsererFeuille(); }},
        {QStringLiteral("btSupprimerFeuille"), [this] { classeur->SupprimerFeuille(); }},
        {QStringLiteral("btEffacer"), [this] { classeur->ActiveSheet()->EffacerSelection(); }},
        {QStringLiteral("btRechercher"),
         [this] {
             // A cancelled prompt ends the test before any search; the message appears only when a
             // confirmed text is not found.
             QString texte;
             if (Prompts::InputText(QStringLiteral("Rechercher"), QStringLiteral("Texte à rechercher"),
                                    texte) &&
                 !classeur->ActiveSheet()->Chercher(texte))
                 Prompts::ShowInformation(QStringLiteral("Texte introuvable : ") + texte);
         }},
        {QStringLiteral("btTriCroissant"), [this] { classeur->ActiveSheet()->TrierColonne(true); }},
        {QStringLiteral("btTriDecroissant"), [this] { classeur->ActiveSheet()->TrierColonne(false); }},
        {QStringLiteral("btZoomPlus"), [this] { classeur->SetZoom(classeur->Zoom() + 10); }},
        {QStringLiteral("btZoomMoins"), [this] { classeur->SetZoom(classeur->Zoom() - 10); }},
        {QStringLiteral("btZoom100"), [this] { classeur->SetZoom(100); }},
        {QStringLiteral("btFigerVolets"),
         [this] {
             // Frozen panes are freed; otherwise what lies above and left of the active cell is frozen.
             Tkv7SpreadSheetTableView *v = classeur->ActiveSheet();
             // One frozen direction is enough to free both. With the active cell at row 2, column
             // 1, a click calls FigerVolets(2, 1); once panes are frozen, the next calls
             // FigerVolets(0, 0).
             if (v->LignesFigees() > 0 || v->ColonnesFigees() > 0)
                 v->FigerVolets(0, 0);
             else
                 v->FigerVolets(v->FocusedRow(), v->FocusedCol());
         }},
    };
    std::map<QString, TBarItem *> faits;
    std::map<QString, TRibbonTab *> onglets;
    for (const FenImpBarre &b : FenImpBarres()) {
        const QString onglet = QString::fromUtf8(b.Onglet);
        if (!onglets.count(onglet))
            onglets[onglet] = FRibbon->AddTab(QStringLiteral("tab") + onglet, onglet);
        TBar *bar = FBarManager->AddBar(QString::fromUtf8(b.Nom), QString::fromUtf8(b.Titre));
        for (const FenImpBouton &c : b.Boutons) {
            const QString nom = QString::fromUtf8(c.Nom);
            // A reference into the map: a new name starts as null, and the assignment below
            // records the button for later bars.
            TBarItem *&item = faits[nom];
            // btOuvrir, for example, is created for barVelmor and reused by barImporter. The first
            // entry's caption and hint therefore serve both places, and so does the enabled state.
            if (!item) {
                auto *bouton = new TBarButton(FBarManager, nom);
                bouton->SetCaption(QString::fromUtf8(c.Titre));
                bouton->SetHint(QString::fromUtf8(c.Hint));
                // A button added to the table without an action makes at throw while the window is
                // being built.
                const std::function<void()> f = actions.at(nom);
                // The closure keeps its own copy of the action, because the map is local and ends
                // with this method.
                bouton->OnClick = [f](QObject *) { TraiterAction(f); };
                item = bouton;
            }
            bar->AddItem(item);
        }
        onglets[onglet]->AddGroup(bar);
    }
    // Data must remain a tab of the table, since operator[] would insert a null pointer for an
    // unknown name.
    FRibbon->SetActiveTab(onglets[QStringLiteral("Data")]);
    l->addWidget(FRibbon);
    // The stretch of 1 gives the workbook the height the ribbon leaves.
    l->addWidget(classeur, 1);
}

TBarItem *TFokv7ImportationCsvGrid::Commande(const QString &AName) const {
    return FBarManager->ItemByName(AName);
}

// The end of a run enables every item, whatever its state was before the run.
void TFokv7ImportationCsvGrid::EtatExecution(bool AEnCours) {
    // While a run goes, nothing may change the document or start another run.
    for (int i = 0; i < FBarManager->ItemCount(); ++i)
        FBarManager->Item(i)->SetEnabled(!AEnCours);
    // The sheet tabs belong to classeur, not to the bar manager, so the loop above does not reach
    // them.
    classeur->tabBar()->setEnabled(!AEnCours);
}

// Falls back to the parameter editor when the script choice answers false.
void TFokv7ImportationCsvGrid::ChoixScript() {
    if (!ChoisirScriptImporterCsv(*FImporterCsv, this))
        Parametres();
}

void TFokv7ImportationCsvGrid::Ouvrir() {
    QString fichier;
    if (!Prompts::ChoisirFichierOuvrir(QStringLiteral("Ouvrir un classeur"), Tkv7SpreadSheet::FiltreOuvrir(),
                                       fichier))
        return;
    OuvrirFichier(fichier);
}

// Loads a file whose name is already known, without a prompt; Ouvrir ends here too.
void TFokv7ImportationCsvGrid::OuvrirFichier(const QString &AFileName) {
    classeur->LoadFromFile(AFileName);
}

// The editor receives the same importer object that classeur holds, and the call returns when the
// editor is closed.
void TFokv7ImportationCsvGrid::Parametres() {
    TFoKv7ImporterCsvEditor editeur;
    editeur.SetStartPopup(true);
    editeur.SetImporterCsv(FImporterCsv);
    editeur.exec();
}

// The summary is shown after OutPutData returns; an exception from the run skips it.
void TFokv7ImportationCsvGrid::Executer() {
    const Tkv7SpreadSheetTableView::TBilan bilan = classeur->OutPutData();
    Prompts::ShowInformation(Tkv7SpreadSheetTableView::TexteBilan(bilan));
}

void TFokv7ImportationCsvGrid::Nouveau() {
    classeur->NouveauDocument();
}

void TFokv7ImportationCsvGrid::EnregistrerSous() {
    QString fichier;
    if (!Prompts::ChoisirFichierEnregistrer(QStringLiteral("Enregistrer sous"),
                                            Tkv7SpreadSheet::FiltreEnregistrer(), fichier))
        return;
    // A name typed without an extension gets one: "stock" becomes "stock.xlsx", while "stock.csv"
    // stays as it is.
    if (QFileInfo(fichier).suffix().isEmpty())
        fichier += QStringLiteral(".xlsx");
    classeur->SaveToFile(fichier);
}

// Shared by printing and preview. The HTML is rebuilt from the active sheet at each call, so only
// that sheet is printed, with its current contents.
void TFokv7ImportationCsvGrid::Rendre(QPrinter *APrinter) {
    QTextDocument doc;
    doc.setHtml(FenImpHtml(classeur->ActiveSheet()->Sheet(), classeur->Workbook()));
    doc.print(APrinter);
}

void TFokv7ImportationCsvGrid::Imprimer() {
    QPrinter printer;
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() == QDialog::Accepted)
        Rendre(&printer);
}

void TFokv7ImportationCsvGrid::Apercu() {
    QPrinter printer;
    QPrintPreviewDialog dlg(&printer, this);
    // The preview asks for its pages whenever it has to redraw them, for instance after a change
    // of page setup, so Rendre can run several times for one preview.
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { Rendre(p); });
    dlg.exec();
}

namespace {

// The maker lets code that holds an importer open this window without naming its class. The dialog
// lives on the stack, so the call lasts until it is closed and AImporter need only live that long.
const TInscription gInscription([] {
    Tkv7ImporterCsv::FabriqueFenetre() = [](Tkv7ImporterCsv &AImporter, QWidget *AOwner, bool AshowSetup) {
        TFokv7ImportationCsvGrid fenetre(AOwner, &AImporter, AshowSetup);
        fenetre.exec();
    };
});

} // namespace
