// Flags drawn in code on a small anti-aliased canvas, encoded as PNG once and kept.
#include "server/http/FlagPainter.h"

#include <stb_image_write.h>

#include <cmath>
#include <map>
#include <mutex>

namespace GomokuServer {
namespace {

constexpr int WIDTH = 60;
constexpr int HEIGHT = 40;
constexpr int SAMPLES = 4;  // per axis, for smooth star and disc edges

struct Rgb {
    uint8_t r, g, b;
};
struct Point {
    double x, y;
};

const Rgb WHITE{255, 255, 255}, RED{218, 37, 29}, BLUE{0, 57, 166}, YELLOW{255, 222, 0}, BLACK{0, 0, 0};

class Canvas {
public:
    Canvas() : pixels(WIDTH * HEIGHT * 3, 0) {}

    void Fill(Rgb c) { Rect(0, 0, WIDTH, HEIGHT, c); }

    void Rect(double x0, double y0, double x1, double y1, Rgb c) {
        Shape(c, [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
    }

    void Disc(double cx, double cy, double r, Rgb c) {
        Shape(c, [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
    }

    void Polygon(const std::vector<Point>& pts, Rgb c) {
        Shape(c, [&](double x, double y) {
            bool inside = false;  // even-odd rule
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                if ((pts[i].y > y) != (pts[j].y > y) &&
                    x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                    inside = !inside;
            }
            return inside;
        });
    }

    // A star with `points` tips, tip radius r, first tip pointing at `angle` (radians, 0 = up).
    void Star(double cx, double cy, double r, Rgb c, int points = 5, double inner = 0.382, double angle = 0) {
        std::vector<Point> pts;
        for (int i = 0; i < points * 2; ++i) {
            double rr = i % 2 == 0 ? r : r * inner;
            double a = angle + M_PI * i / points;
            pts.push_back({cx + rr * std::sin(a), cy - rr * std::cos(a)});
        }
        Polygon(pts, c);
    }

    void Line(Point a, Point b, double width, Rgb c) {
        double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        double nx = -dy / len * width / 2, ny = dx / len * width / 2;
        Polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, c);
    }

    std::vector<uint8_t> Png() const {
        std::vector<uint8_t> out;
        stbi_write_png_to_func(
            [](void* ctx, void* data, int size) {
                auto* v = static_cast<std::vector<uint8_t>*>(ctx);
                v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
            },
            &out, WIDTH, HEIGHT, 3, pixels.data(), WIDTH * 3);
        return out;
    }

private:
    template <typename Inside>
    void Shape(Rgb c, Inside inside) {
        for (int py = 0; py < HEIGHT; ++py)
            for (int px = 0; px < WIDTH; ++px) {
                int hits = 0;
                for (int sy = 0; sy < SAMPLES; ++sy)
                    for (int sx = 0; sx < SAMPLES; ++sx)
                        hits += inside(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES);
                if (hits == 0) continue;
                const double a = double(hits) / (SAMPLES * SAMPLES);
                uint8_t* p = &pixels[(py * WIDTH + px) * 3];
                p[0] = uint8_t(std::lround(p[0] * (1 - a) + c.r * a));
                p[1] = uint8_t(std::lround(p[1] * (1 - a) + c.g * a));
                p[2] = uint8_t(std::lround(p[2] * (1 - a) + c.b * a));
            }
    }

    std::vector<uint8_t> pixels;
};

void Horizontal(Canvas& c, Rgb a, Rgb b, Rgb d) {
    c.Rect(0, 0, WIDTH, HEIGHT / 3.0, a);
    c.Rect(0, HEIGHT / 3.0, WIDTH, HEIGHT * 2 / 3.0, b);
    c.Rect(0, HEIGHT * 2 / 3.0, WIDTH, HEIGHT, d);
}

void Vertical(Canvas& c, Rgb a, Rgb b, Rgb d) {
    c.Rect(0, 0, WIDTH / 3.0, HEIGHT, a);
    c.Rect(WIDTH / 3.0, 0, WIDTH * 2 / 3.0, HEIGHT, b);
    c.Rect(WIDTH * 2 / 3.0, 0, WIDTH, HEIGHT, d);
}

void UnitedStates(Canvas& c) {
    const double stripe = HEIGHT / 13.0;
    for (int i = 0; i < 13; ++i)
        c.Rect(0, i * stripe, WIDTH, (i + 1) * stripe, i % 2 == 0 ? Rgb{178, 34, 52} : WHITE);
    const double cantonW = WIDTH * 0.4, cantonH = stripe * 7;
    c.Rect(0, 0, cantonW, cantonH, Rgb{60, 59, 110});
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 6; ++col)
            c.Star(cantonW * (col + 0.5) / 6, cantonH * (row + 0.5) / 5, 1.3, WHITE);
}

void UnitedKingdom(Canvas& c) {
    c.Fill(Rgb{1, 33, 105});
    c.Line({0, 0}, {WIDTH, HEIGHT}, 8, WHITE);
    c.Line({WIDTH, 0}, {0, HEIGHT}, 8, WHITE);
    c.Line({0, 0}, {WIDTH, HEIGHT}, 2.7, Rgb{200, 16, 46});
    c.Line({WIDTH, 0}, {0, HEIGHT}, 2.7, Rgb{200, 16, 46});
    c.Rect(WIDTH / 2.0 - 6, 0, WIDTH / 2.0 + 6, HEIGHT, WHITE);
    c.Rect(0, HEIGHT / 2.0 - 6, WIDTH, HEIGHT / 2.0 + 6, WHITE);
    c.Rect(WIDTH / 2.0 - 3.5, 0, WIDTH / 2.0 + 3.5, HEIGHT, Rgb{200, 16, 46});
    c.Rect(0, HEIGHT / 2.0 - 3.5, WIDTH, HEIGHT / 2.0 + 3.5, Rgb{200, 16, 46});
}

void China(Canvas& c) {
    c.Fill(Rgb{238, 28, 37});
    c.Star(10, 10, 6, YELLOW);
    const Point small[] = {{20, 4}, {24, 8}, {24, 14}, {20, 18}};
    for (const auto& p : small)
        c.Star(p.x, p.y, 2, YELLOW, 5, 0.382, std::atan2(p.x - 10, -(p.y - 10)) + M_PI);
}

void Taiwan(Canvas& c) {
    c.Fill(Rgb{254, 0, 0});
    c.Rect(0, 0, WIDTH / 2.0, HEIGHT / 2.0, Rgb{0, 0, 149});
    c.Star(WIDTH / 4.0, HEIGHT / 4.0, 7.5, WHITE, 12, 0.55);
    c.Disc(WIDTH / 4.0, HEIGHT / 4.0, 4.2, Rgb{0, 0, 149});
    c.Disc(WIDTH / 4.0, HEIGHT / 4.0, 3.6, WHITE);
}

void Korea(Canvas& c) {
    c.Fill(WHITE);
    const double cx = WIDTH / 2.0, cy = HEIGHT / 2.0, r = 10;
    const Rgb red{205, 46, 58}, blue{0, 71, 160};
    // The taegeuk: red above, blue below, tilted, with the two small swirl discs.
    const double tilt = std::atan2(2.0, 3.0);
    std::vector<Point> upper;
    for (int i = 0; i <= 32; ++i) {
        double a = tilt + M_PI * i / 32;
        upper.push_back({cx + r * std::cos(a + M_PI), cy + r * std::sin(a + M_PI)});
    }
    c.Disc(cx, cy, r, blue);
    c.Polygon(upper, red);
    const double ox = r / 2 * std::cos(tilt), oy = r / 2 * std::sin(tilt);
    c.Disc(cx - ox, cy - oy, r / 2, red);
    c.Disc(cx + ox, cy + oy, r / 2, blue);
    // Four trigrams as three bars each, on the diagonals.
    const Point corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& k : corners) {
        const double dist = 17, ux = k.x * 3, uy = k.y * 2, len = std::hypot(ux, uy);
        const double dx = ux / len, dy = uy / len, px = -dy, py = dx;
        for (int bar = 0; bar < 3; ++bar) {
            const double m = dist + bar * 2.2;
            Point mid{cx + dx * m, cy + dy * m};
            c.Line({mid.x - px * 4, mid.y - py * 4}, {mid.x + px * 4, mid.y + py * 4}, 1.4, BLACK);
        }
    }
}

void Neutral(Canvas& c) {
    c.Fill(Rgb{200, 204, 210});
    c.Disc(WIDTH / 2.0, HEIGHT / 2.0, 12, Rgb{236, 238, 241});
    c.Rect(WIDTH / 2.0 - 12, HEIGHT / 2.0 - 0.7, WIDTH / 2.0 + 12, HEIGHT / 2.0 + 0.7, Rgb{200, 204, 210});
    c.Rect(WIDTH / 2.0 - 0.7, HEIGHT / 2.0 - 12, WIDTH / 2.0 + 0.7, HEIGHT / 2.0 + 12, Rgb{200, 204, 210});
}

using Painter = void (*)(Canvas&);

const std::map<std::string, Painter>& Painters() {
    static const std::map<std::string, Painter> painters = {
        {"US", UnitedStates},
        {"GB", UnitedKingdom},
        {"VN",
         [](Canvas& c) {
             c.Fill(RED);
             c.Star(WIDTH / 2.0, HEIGHT / 2.0, 12, YELLOW);
         }},
        {"CN", China},
        {"TW", Taiwan},
        {"JP",
         [](Canvas& c) {
             c.Fill(WHITE);
             c.Disc(WIDTH / 2.0, HEIGHT / 2.0, 12, Rgb{188, 0, 45});
         }},
        {"KR", Korea},
        {"RU",
         [](Canvas& c) {
             Horizontal(c, WHITE, Rgb{0, 57, 166}, Rgb{213, 43, 30});
         }},
        {"FR",
         [](Canvas& c) {
             Vertical(c, Rgb{0, 35, 149}, WHITE, Rgb{237, 41, 57});
         }},
        {"IT",
         [](Canvas& c) {
             Vertical(c, Rgb{0, 146, 70}, WHITE, Rgb{206, 43, 55});
         }},
        {"DE",
         [](Canvas& c) {
             Horizontal(c, BLACK, Rgb{221, 0, 0}, Rgb{255, 206, 0});
         }},
        {"UA",
         [](Canvas& c) {
             c.Rect(0, 0, WIDTH, HEIGHT / 2.0, Rgb{0, 87, 183});
             c.Rect(0, HEIGHT / 2.0, WIDTH, HEIGHT, Rgb{255, 215, 0});
         }},
        {"ID",
         [](Canvas& c) {
             c.Rect(0, 0, WIDTH, HEIGHT / 2.0, RED);
             c.Rect(0, HEIGHT / 2.0, WIDTH, HEIGHT, WHITE);
         }},
        // Not a country: the computer opponents' flag (server/bots), a robot's head.
        {"XB",
         [](Canvas& c) {
             const Rgb steel{84, 110, 122}, face{207, 216, 220}, eye{0, 188, 212}, dark{38, 50, 56};
             c.Fill(steel);
             c.Line({30, 5}, {30, 11}, 2, dark);
             c.Disc(30, 5, 2.5, eye);
             c.Rect(17, 11, 43, 33, face);
             c.Rect(13, 17, 17, 27, dark);
             c.Rect(43, 17, 47, 27, dark);
             c.Disc(24, 19, 3.5, eye);
             c.Disc(36, 19, 3.5, eye);
             c.Rect(22, 26, 38, 29, dark);
         }},
        {"TH",
         [](Canvas& c) {
             c.Fill(Rgb{165, 25, 49});
             c.Rect(0, HEIGHT / 6.0, WIDTH, HEIGHT * 5 / 6.0, WHITE);
             c.Rect(0, HEIGHT / 3.0, WIDTH, HEIGHT * 2 / 3.0, Rgb{45, 42, 74});
         }},
    };
    return painters;
}

std::string Upper(const std::string& code) {
    std::string up = code;
    for (auto& ch : up)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    return up;
}

}  // namespace

bool HasOwnFlag(const std::string& countryCode) {
    return Painters().count(Upper(countryCode)) != 0;
}

std::vector<uint8_t> FlagPng(const std::string& countryCode) {
    static std::mutex mutex;
    static std::map<std::string, std::vector<uint8_t>> cache;
    const std::string key = HasOwnFlag(countryCode) ? Upper(countryCode) : std::string("neutral");
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    Canvas canvas;
    if (auto it = Painters().find(key); it != Painters().end())
        it->second(canvas);
    else
        Neutral(canvas);
    return cache[key] = canvas.Png();
}

}  // namespace GomokuServer
