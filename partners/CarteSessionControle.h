#pragma once
// The map of a field-sales session: where the field user went (the device's GPS track in red),
// the clients of the session's prospection tour (green when sold to, orange when only visited,
// grey otherwise), the visits recorded (purple) and the sales documents (pushpins labelled with
// their number), each dot and pushpin with its hint. Street-map tiles come from the "_MAP" folder
// of the configuration folder when it holds them.

#include "platform/Guid.h"
#include "platform/map/Carte.h"

#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <vector>

namespace CarteSession {

inline const QColor Trace{0xFF, 0x00, 0x00};
inline const QColor ClientVendu{0x00, 0x80, 0x00};
inline const QColor ClientVisite{0xFF, 0xA5, 0x00};
inline const QColor ClientSansSuite{0x80, 0x80, 0x80};
inline const QColor Visite{0x80, 0x00, 0x80};
constexpr double LargeurTrace = 3;
constexpr int TailleClient = 14;
constexpr int TailleVisite = 10;
constexpr double MargeZoom = 0.15;

// The elements of the session's map in drawing order: the track, the tour's clients, the visits,
// then the sales. AParam is the session parameter of the control window (JSON object: exercise,
// store and date range); its session is AIdSession. A failing query raises.
std::vector<TElementCarte> Elements(const TGUID &AIdSession, const QString &AParam);
// The four statements in drawing order, each with its one parameter ":param".
QStringList Requetes();
// AParam with its session set to AIdSession, as the statements receive it; raises when AParam
// is not a JSON object.
QString ParametreSession(const TGUID &AIdSession, const QString &AParam);

} // namespace CarteSession

class TCarteSessionControle : public QWidget {
public:
    // Statements run on the dossier connection of the connection accessor, like every frame's.
    explicit TCarteSessionControle(QWidget *AParent = nullptr);

    // Draws the session AIdSession afresh (nothing when it is null) and shows all of it; when
    // nothing is drawn the map keeps its place. A failing query leaves the map empty and raises.
    void Charger(const QUuid &AIdSession, const QString &AParam);

    TCarte *Carte() const { return FCarte; }

private:
    TCarte *FCarte;
};
