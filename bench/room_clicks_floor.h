// The floor of a room drawn and deleted by clicks: a plain program holding its rooms in a plain
// list, drawing them on one picture shown by a plain widget. A click on the widget does what the
// plan window's click does, the plainest way: a room drawn is kept, its row inserted through the
// SQLite C API and its records appended in place to a copy of the rooms table, its outline painted
// on the picture; a room deleted is found by a loop over every room, its row and records deleted
// the same ways, and its box painted again (the background, then the outlines a loop finds
// meeting it). Each click ends with the widget repainted. No index, no checks.
#pragma once

#include "layer_rows_floor.h"

#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace bench
{

// A rooms table's bytes as a plain program writes them: its header's record count and record
// length, read from the file.
struct RoomsTable {
    int fd = -1;
    uint32_t records = 0;
    uint16_t headerLength = 0, recordLength = 0;

    explicit RoomsTable(const QString& path)
    {
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        unsigned char u[12];
        if (fd < 0 || ::pread(fd, u, sizeof u, 0) != ssize_t(sizeof u))
            throw std::runtime_error("the floor's rooms table cannot be read");
        records = u[4] | u[5] << 8 | u[6] << 16 | uint32_t(u[7]) << 24;
        headerLength = uint16_t(u[8] | u[9] << 8);
        recordLength = uint16_t(u[10] | u[11] << 8);
    }
    ~RoomsTable() { ::close(fd); }
    RoomsTable(const RoomsTable&) = delete;
    RoomsTable& operator=(const RoomsTable&) = delete;
    off_t at(uint32_t record) const { return off_t(headerLength) + off_t(record) * recordLength; }

    // Appends the bytes of whole records and counts them in the header; gives the first's number.
    uint32_t append(const std::vector<char>& bytes)
    {
        const uint32_t first = records;
        [[maybe_unused]] ssize_t w = ::pwrite(fd, bytes.data(), bytes.size(), at(first));
        records += uint32_t(bytes.size() / recordLength);
        unsigned char count[4];
        for (int i = 0; i < 4; ++i)
            count[i] = static_cast<unsigned char>(records >> (8 * i));
        w = ::pwrite(fd, count, 4, 4);
        return first;
    }
    void markDeleted(uint32_t first, uint32_t count)
    {
        for (uint32_t r = first; r < first + count; ++r)
            [[maybe_unused]] ssize_t w = ::pwrite(fd, "*", 1, at(r));
    }
};

class PlainRoomsWindow : public QWidget
{
  public:
    // rooms: the outlines held, in drawing units; recordsOfARoom: the bytes of one room's records,
    // as its table holds them.
    PlainRoomsWindow(std::vector<QPolygonF> rooms, const QTransform& toPicture, QColor background,
                     QColor outline, RawRows& rows, QByteArray project, QByteArray layer, RoomsTable& table,
                     std::vector<char> recordsOfARoom)
        : rooms_(std::move(rooms)), toPicture_(toPicture), fromPicture_(toPicture.inverted()),
          background_(background), outline_(outline), rows_(rows), project_(std::move(project)),
          layer_(std::move(layer)), table_(table), roomRecords_(std::move(recordsOfARoom))
    {
        for (const QPolygonF& room : rooms_)
            boxes_.push_back(room.boundingRect());
    }

    // The picture as a full repaint leaves it, at the widget's size.
    void paintAll()
    {
        picture_ = QImage(size(), QImage::Format_RGB32);
        QPainter p(&picture_);
        p.fillRect(picture_.rect(), background_);
        p.setTransform(toPicture_);
        p.setPen(QPen(outline_, 0));
        for (const QPolygonF& room : rooms_)
            p.drawPolygon(room);
    }

    // The next left click draws a room of this side from where it lands; false: deletes the room
    // under it.
    void drawNext(double side) { side_ = side; }
    void deleteNext() { side_ = 0; }
    size_t rooms() const { return rooms_.size(); }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture_); }

    void mousePressEvent(QMouseEvent* e) override
    {
        const QPointF at = fromPicture_.map(e->position());
        if (side_ > 0)
            draw(at);
        else
            remove(at);
        repaint();
    }

  private:
    void draw(QPointF at)
    {
        QPolygonF room;
        room << at << at + QPointF(side_, 0) << at + QPointF(side_, side_) << at + QPointF(0, side_);
        rooms_.push_back(room);
        boxes_.push_back(room.boundingRect());
        rows_.exec("BEGIN IMMEDIATE");
        rows_.insertRoom(project_, layer_);
        rows_.exec("COMMIT");
        lastRecords_ = table_.append(roomRecords_);
        QPainter p(&picture_);
        p.setTransform(toPicture_);
        p.setPen(QPen(outline_, 0));
        p.drawPolygon(room);
    }

    void remove(QPointF at)
    {
        size_t found = rooms_.size();
        for (size_t i = 0; i < boxes_.size() && found == rooms_.size(); ++i)
            if (boxes_[i].contains(at))
                found = i;
        if (found == rooms_.size())
            return;
        const QRectF gone = boxes_[found];
        rooms_.erase(rooms_.begin() + std::ptrdiff_t(found));
        boxes_.erase(boxes_.begin() + std::ptrdiff_t(found));
        rows_.exec("BEGIN IMMEDIATE");
        rows_.deleteLastRoom();
        rows_.exec("COMMIT");
        table_.markDeleted(lastRecords_, uint32_t(roomRecords_.size() / table_.recordLength));
        // The room's box painted again: a pixel about it for the pen.
        const QRect area = toPicture_.mapRect(gone).toAlignedRect().adjusted(-1, -1, 1, 1);
        QPainter p(&picture_);
        p.fillRect(area, background_);
        p.setClipRect(area);
        p.setTransform(toPicture_);
        p.setPen(QPen(outline_, 0));
        const QRectF world = fromPicture_.mapRect(QRectF(area));
        for (size_t i = 0; i < rooms_.size(); ++i)
            if (boxes_[i].intersects(world))
                p.drawPolygon(rooms_[i]);
    }

    std::vector<QPolygonF> rooms_;
    std::vector<QRectF> boxes_; // of each room
    QTransform toPicture_, fromPicture_;
    QColor background_, outline_;
    RawRows& rows_;
    QByteArray project_, layer_;
    RoomsTable& table_;
    std::vector<char> roomRecords_;
    uint32_t lastRecords_ = 0;
    double side_ = 0;
    QImage picture_;
};

} // namespace bench
