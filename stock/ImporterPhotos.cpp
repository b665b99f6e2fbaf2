/*
 * Lets the user load article pictures in bulk from a folder, with an optional sheet of names and
 * codes, and reports the outcome. The change handlers read the sheet into FFeuille and enable the
 * button that starts a run. Charger then hands the folder, the options and the sheet to a
 * TImportPhotos and stays on the call stack until the run ends, pumping events after each picture
 * file. A second click or a close request therefore arrives inside the run and just sets
 * FCanceled, which the walk polls. Terminer puts the controls back, whether the run ended or
 * failed.
 */
#include "stock/ImporterPhotos.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ServicesCommandes.h"
#include "stock/ImportPhotos.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <chrono>

std::function<bool(QWidget *, QString &)> TfrKvImporterPhotos::OpenDialog = [](QWidget *AParent,
                                                                               QString &AFichier) {
    QFileDialog d(AParent, QStringLiteral("Choisir un fichier excel"), AFichier);
    d.setNameFilters({QStringLiteral("Fichier excel (*.xlsx *.xls)"), QStringLiteral("Fichier csv (*.csv)"),
                      QStringLiteral("Tout (*)")});
    d.setDefaultSuffix(QStringLiteral("xlsx"));
    d.setFileMode(QFileDialog::ExistingFile);
    // AFichier is written only after a file was accepted, so a cancelled dialog leaves the
    // caller's text as it was.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return false;
    AFichier = d.selectedFiles().first();
    return true;
};

TfrKvImporterPhotos::TfrKvImporterPhotos(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TImporterPhotosInfoParams>()) {
    // A steady clock does not follow changes of the system time, so the duration taken in Terminer
    // cannot turn negative.
    Horloge = [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
    TLayoutGroup *root = GrpRoot();

    FFichierExcel = new TKvButtonEdit(this);
    FFichierExcel->setObjectName(QStringLiteral("FichierExcel"));
    FFichierExcel->AddButton(QStringLiteral("..."));
    FFichierExcel->SetTextHint(QStringLiteral("Fichier Excel"));
    TLayoutItem *i =
        root->AddItem(QStringLiteral("itmFichierExcel"), FFichierExcel, QStringLiteral("Fichier Excel"));
    i->SetHint(QStringLiteral("Fichier excel de correspondance des noms images avec le code article"));
    // An exception must not travel up through the Qt event loop, so the click handlers hand it to
    // ErrorSink. The change handlers are connected without this: the one of the sheet catches its
    // own load errors.
    FFichierExcel->OnButtonClick = [this](QObject *, int) {
        try {
            FichierExcelPropertiesButtonClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    FFichierExcel->OnEditValueChanged = [this](QObject *) { FichierExcelPropertiesEditValueChanged(); };

    FSheetBook = new QTableWidget(this);
    FSheetBook->setObjectName(QStringLiteral("SheetBook"));
    FSheetBook->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FitmSpSh = root->AddItem(QStringLiteral("itmSpSh"), FSheetBook);
    FitmSpSh->SetShowCaption(false);
    FitmSpSh->SetAlignVert(avClient);
    // The enabled state of this item doubles as the flag for a loaded sheet: Charger passes the
    // sheet to the run only while it is enabled.
    FitmSpSh->SetEnabled(false);

    FRepImages = new TKvButtonEdit(this);
    FRepImages->setObjectName(QStringLiteral("RepImages"));
    FRepImages->AddButton(QStringLiteral("..."));
    FRepImages->SetTextHint(QStringLiteral("Dossier Images des articles"));
    i = root->AddItem(QStringLiteral("itmRepImages"), FRepImages, QStringLiteral("Répertoire"));
    i->SetHint(QStringLiteral("Chemin du dossier qui contient les photos des articles"));
    FRepImages->OnButtonClick = [this](QObject *, int) {
        try {
            RepImagesPropertiesButtonClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    FRepImages->OnEditValueChanged = [this](QObject *) { RepImagesPropertiesEditValueChanged(); };

    TLayoutGroup *ligne = root->AddGroup(QStringLiteral("grpOptions"));
    ligne->SetDirection(ldHorizontal);
    ligne->SetShowBorder(false);
    ligne->SetShowCaption(false);
    FcbRemplacer = new TKvCheckBox(this);
    FcbRemplacer->setObjectName(QStringLiteral("cbRemplacer"));
    FcbRemplacer->setText(QStringLiteral("Remplacer les images éxistantes dans la base de données"));
    FcbRemplacer->setChecked(true);
    FcbRemplacer->setEnabled(false);
    ligne->AddItem(QStringLiteral("itmRemplacer"), FcbRemplacer)->SetShowCaption(false);
    Fcxlb = new QLabel(QStringLiteral("000"), this);
    Fcxlb->setObjectName(QStringLiteral("cxlb"));
    ligne->AddItem(QStringLiteral("itmcxlb"), Fcxlb)->SetShowCaption(false);

    TLayoutGroup *bas = root->AddGroup(QStringLiteral("grpCharger"));
    bas->SetDirection(ldHorizontal);
    bas->SetShowBorder(false);
    bas->SetShowCaption(false);
    FTailleImage = new TKvSpinEdit(this);
    FTailleImage->setObjectName(QStringLiteral("TailleImage"));
    FTailleImage->setDecimals(0);
    // The value counts units of 1024 pixels of area, not a side length. The default of 40 allows
    // 40960 pixels, so an 800 × 600 picture is scaled by √(40960 / 480000) ≈ 0.292 and written at
    // 234 × 175.
    FTailleImage->setRange(20, 2000);
    FTailleImage->setValue(40);
    i = bas->AddItem(QStringLiteral("itmTailleImage"), FTailleImage, QStringLiteral("Taille Image"));
    i->SetHint(QStringLiteral("Indiquer la taille maxiamle de l'image à enregistrer dans la base de donnée"));
    FbutCharger = new QPushButton(QStringLiteral("Charger"), this);
    FbutCharger->setObjectName(QStringLiteral("butCharger"));
    FbutCharger->setToolTip(
        QStringLiteral("Transférer les images du répertoire indique vers la base de données"));
    // Stays disabled until a folder is given, because the walk takes an empty folder for the
    // current one.
    FbutCharger->setEnabled(false);
    bas->AddItem(QStringLiteral("itmCharger"), FbutCharger)->SetShowCaption(false);
    connect(FbutCharger, &QPushButton::clicked, this, [this] {
        try {
            butChargerClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    FProgression = new QProgressBar(this);
    FProgression->setObjectName(QStringLiteral("Progression"));
    root->AddItem(QStringLiteral("itmProgression"), FProgression)->SetShowCaption(false);
    FProgression->setVisible(false);
}

TfrKvImporterPhotos::~TfrKvImporterPhotos() = default;

// Without a session the folder is empty, which QDir takes as the current folder.
QString TfrKvImporterPhotos::FichierErreurs() {
    TInfoUserDossier *s = InfoUserDossierExistant();
    return QDir(s ? s->Configpath() : QString()).filePath(QStringLiteral("OUT.TXT"));
}

void TfrKvImporterPhotos::Cancel(TCloseAction &Action) {
    // Charger is still on the call stack here, since the close request came in through its
    // processEvents, so the frame has to outlive it. The user closes again once the run has
    // stopped.
    if (FEnCours) {
        FCanceled = true;
        Action = caNone;
        return;
    }
    // The choices live in the controls only: there is nothing to save when the window closes.
    SetModifiedByUser(false);
    TFrBaseFiche::Cancel(Action);
}

void TfrKvImporterPhotos::FichierExcelPropertiesButtonClick() {
    QString fichier = FFichierExcel->text();
    if (OpenDialog && OpenDialog(this, fichier))
        FFichierExcel->SetEditValue(fichier);
}

// Keeps FFeuille, the table shown and the enabled state in step. An empty text gives an empty
// sheet and a disabled item; a file that cannot be read gives the same after the error was logged
// and shown, so the next run does not use the codes of the sheet loaded before.
void TfrKvImporterPhotos::FichierExcelPropertiesEditValueChanged() {
    const QString fichier = FFichierExcel->text();
    try {
        FFeuille = fichier.isEmpty() ? TFeuilleCalcul() : LireFeuilleCalcul(fichier);
        AfficherFeuille();
        FitmSpSh->SetEnabled(!fichier.isEmpty());
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TfrKvImporterPhotos.ChargerFeuille"));
        Prompts::ShowError(MessageUtilisateur(e));
        FFeuille = TFeuilleCalcul();
        AfficherFeuille();
        FitmSpSh->SetEnabled(false);
    }
}

void TfrKvImporterPhotos::AfficherFeuille() {
    FSheetBook->clear();
    FSheetBook->setRowCount(FFeuille.RowCount());
    FSheetBook->setColumnCount(FFeuille.ColCount());
    // The inner loop follows the length of the row itself, so a row shorter than ColCount leaves
    // its last cells without an item, shown blank. The table owns the items it receives.
    for (int r = 0; r < FFeuille.RowCount(); ++r)
        for (int c = 0; c < FFeuille.Lignes.at(r).size(); ++c)
            FSheetBook->setItem(r, c, new QTableWidgetItem(FFeuille.Texte(r, c)));
    if (FFeuille.RowCount() > 0)
        FSheetBook->setCurrentCell(0, 0);
}

void TfrKvImporterPhotos::RepImagesPropertiesButtonClick() {
    QString dossier = FRepImages->text();
    TInfoUserDossier *s = InfoUserDossierExistant();
    if (s && s->ChoisirRepertoire(this, dossier))
        FRepImages->SetEditValue(dossier);
}

void TfrKvImporterPhotos::RepImagesPropertiesEditValueChanged() {
    const bool dossier = !FRepImages->text().isEmpty();
    FcbRemplacer->setEnabled(dossier);
    FbutCharger->setEnabled(dossier);
}

void TfrKvImporterPhotos::butChargerClick() {
    if (FEnCours) {
        // The run stops after the picture it is handling.
        FCanceled = true;
        return;
    }
    Charger();
}

void TfrKvImporterPhotos::Charger() {
    const qint64 debut = Horloge();
    nbImage = 0;
    nbFichier = 0;
    FCanceled = false;
    TImportPhotos::TOptions options;
    options.Dossier = FRepImages->text();
    options.Remplacer = FcbRemplacer->isChecked();
    options.TailleImage = int(FTailleImage->value());
    // Declared outside the try block so that the catch block can still read its counts and errors;
    // it is null there when the constructor threw.
    std::unique_ptr<TImportPhotos> run;
    try {
        run = std::make_unique<TImportPhotos>(GetFactDatabase(), options,
                                              FitmSpSh->Enabled() ? &FFeuille : nullptr);
        FEnCours = true;
        FbutCharger->setText(QStringLiteral("Arrêter"));
        // The folder is walked once to count and again to import, so the bar has its maximum
        // before the first picture. With no picture the range 0 to 0 makes Qt draw a busy bar.
        FProgression->setRange(0, CompterFichiersImages(options.Dossier));
        FProgression->setValue(0);
        FProgression->setVisible(true);
        // The callbacks run on this thread between two files. Without processEvents the bar would
        // not repaint and a click on the button could not set FCanceled before the run was over.
        run->Executer(
            [&] {
                nbImage = run->nbImage;
                nbFichier = run->nbFichier;
                FProgression->setValue(nbFichier);
                QCoreApplication::processEvents();
            },
            [this] { return FCanceled; });
    } catch (...) {
        if (run)
            nbImage = run->nbImage;
        // The controls are put back and the errors gathered so far are written before the
        // exception goes on to the click handler, which reports it.
        Terminer(debut, run ? run->FOutErreur : QStringList());
        throw;
    }
    nbImage = run->nbImage;
    nbFichier = run->nbFichier;
    Terminer(debut, run->FOutErreur);
}

void TfrKvImporterPhotos::Terminer(qint64 ADebut, const QStringList &AErreurs) {
    FEnCours = false;
    FbutCharger->setText(QStringLiteral("Charger"));
    FProgression->setVisible(false);
    Fcxlb->setText(ResumeImportPhotos(Horloge() - ADebut, nbImage));
    if (AErreurs.isEmpty())
        return;
    // No exception may escape from here: Terminer also runs inside the catch block of Charger,
    // where a second one would take the place of the one about to be rethrown.
    try {
        const QString fichier = FichierErreurs();
        EcrireFichierErreurs(fichier, AErreurs);
        if (const auto &ouvrir = ServicesCommandes().OuvrirEditeurTexte)
            ouvrir(fichier);
    } catch (const std::exception &e) {
        // The summary stands; the user learns why the error list cannot be shown.
        ErrorSink::Traiter(&e);
    }
}

TFoKvImporterPhotos::TFoKvImporterPhotos(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(
        QStringLiteral("Importer des images à partir d'un dossier spécifique vers la base données articles"));
}

TFrBaseFicheClass TFoKvImporterPhotos::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TfrKvImporterPhotos>();
}

void TFoKvImporterPhotos::FormShow() {
    TFoBase::FormShow();
    // The frame has no record to save, so the item that validates one is hidden.
    ItmValider()->SetVisible(false);
}

namespace {
const TInscription gInscription([] {
    InscrireFenetre("{285727D2-ADBF-4029-B01C-4859C4AFC23B}", FormeClasseOf<TFoKvImporterPhotos>(),
                    InfoParamsClassOf<TImporterPhotosInfoParams>());
});
} // namespace
