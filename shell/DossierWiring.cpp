// Ties the dossier opening of the data layer to the shell: a group's rights are read by the
// shell's access manager (main-window buttons it could not convert to actions are written to
// "droits-conversion.log" of the log folder), and an error that stops the opening is shown in
// an error message. Undone when the shell is unloaded.

#include "data/KvDossierOpening.h"
#include "data/KvSession.h"
#include "shell/AccessManager.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

namespace {

struct LiaisonOuverture {
    LiaisonOuverture() {
        ChargeurDroitsGroupe = [](TKvPgDataBase &ADatabase, const TGUID &AIdGroupe) {
            const std::shared_ptr<const TAccessManager> manager = InstallerDroitsGroupe(ADatabase, AIdGroupe);
            if (!manager || manager->MainNonConvertis().isEmpty())
                return;
            const TInfoUserDossier *s = InfoUserDossierExistant();
            if (!s || s->LogPath().isEmpty())
                return;
            try {
                QDir().mkpath(s->LogPath());
                JournaliserConversionDroits(
                    QDir(s->LogPath()).filePath(QStringLiteral("droits-conversion.log")), AIdGroupe,
                    manager->MainNonConvertis());
            } catch (const std::exception &) {
                // the log is a help for the administrator; the rights themselves are loaded
            }
        };
        AfficherErreurOuverture = [](const QString &AMessage) {
            QMessageBox::critical(QApplication::activeWindow(), QCoreApplication::applicationName(), AMessage,
                                  QMessageBox::Ok);
        };
    }

    ~LiaisonOuverture() {
        ChargeurDroitsGroupe = nullptr;
        AfficherErreurOuverture = nullptr;
    }
} gLiaisonOuverture;

} // namespace
