#include "platform/theme/IconesPartagees.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QString>

namespace {

struct TIcones {
    QHash<QString, QIcon> Fichiers;
    QPointer<QStyle> Style; // the style the standard icons were asked of
    QHash<int, QIcon> Standards;
};

// Made on the heap and freed with the application: a static of its own would be destroyed at
// exit, maybe before an application that outlives it frees its icons.
TIcones *&Instance() {
    static TIcones *icones = nullptr;
    return icones;
}

TIcones &Icones() {
    TIcones *&icones = Instance();
    if (!icones) {
        icones = new TIcones;
        qAddPostRoutine([] {
            delete Instance();
            Instance() = nullptr;
        });
    }
    return *icones;
}

} // namespace

QIcon IconesPartagees::Fichier(const QString &AChemin) {
    TIcones &i = Icones();
    auto it = i.Fichiers.find(AChemin);
    if (it == i.Fichiers.end())
        it = i.Fichiers.insert(AChemin, QIcon(AChemin));
    return *it;
}

QIcon IconesPartagees::Standard(QStyle *AStyle, QStyle::StandardPixmap AIcone) {
    if (!AStyle)
        return QIcon();
    TIcones &i = Icones();
    if (i.Style != AStyle) {
        i.Style = AStyle;
        i.Standards.clear();
    }
    auto it = i.Standards.find(int(AIcone));
    if (it == i.Standards.end())
        it = i.Standards.insert(int(AIcone), AStyle->standardIcon(AIcone));
    return *it;
}
