#include "map/mode7.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "map/workerpool.h"

#if defined(__x86_64__) || defined(__i386__)
#define RALLORA_X86 1
#include <immintrin.h>
#endif

const sf::Color Mode7::NEUTRAL_COLOR(128, 128, 128, 255);

namespace {

// Below this many pixels a picture is drawn on one core: waking the helpers would cost more.
constexpr std::size_t PARALLEL_MIN_PIXELS = 1u << 16;
constexpr std::size_t ROWS_PER_CHUNK = 8;
// Rows whose end points stay within this magnitude are drawn by the fast cores; beyond it a
// course coordinate times the tile count could overflow, and the row takes the plain formula.
constexpr float FAST_ROW_LIMIT = 1.2676506e30f;  // 2^100
// The vector core gathers pixels with 32-bit indices.
constexpr std::uint64_t MAX_VECTOR_SOURCE_PIXELS = 0x7fffffffu;
constexpr unsigned VECTOR_LANES = 8;
// Rows that advance less than 1/8 of a course pixel per screen pixel are drawn close up: a
// group of eight pixels then spans less than one course pixel along each axis.
constexpr float CLOSE_UP_SPAN = 8.0f;
const sf::Color OPAQUE_BLACK(0, 0, 0, 255);

// The pixels of a source image as the fast cores read them. An empty image is replaced by one
// pixel of the neutral colour: every clamped index then lands on it.
struct Source {
    const std::uint8_t* bytes;
    unsigned width;
    unsigned height;
    float widthF;
    float heightF;
};

const std::uint32_t& neutralPixel() {
    static const std::uint32_t pixel = Mode7::toPixel(Mode7::NEUTRAL_COLOR);
    return pixel;
}

Source makeSource(const sf::Image& image) {
    const sf::Vector2u size = image.getSize();
    if (size.x == 0 || size.y == 0) {
        return {reinterpret_cast<const std::uint8_t*>(&neutralPixel()), 1, 1, 1.0f, 1.0f};
    }
    return {image.getPixelsPtr(), size.x, size.y, static_cast<float>(size.x),
            static_cast<float>(size.y)};
}

std::uint32_t loadPixel(const Source& source, std::size_t index) {
    std::uint32_t pixel;
    std::memcpy(&pixel, source.bytes + index * 4, sizeof(pixel));
    return pixel;
}

// Truncates v to an index and clamps it to size - 1, comparing as unsigned so that negative
// values clamp to the top as well; values that have no integer (NaN, out of range) clamp too.
unsigned clampedIndex(float v, unsigned size) {
    const float INT_LIMIT = 2147483648.0f;
    if (!(v > -1.0f && v < INT_LIMIT)) {
        return size - 1;
    }
    const unsigned index = static_cast<unsigned>(static_cast<int>(v));
    return index < size ? index : size - 1;
}

// The four corner points of the view: near and far points on the left and right edge rays.
struct Frustum {
    sf::Vector2f nearLeft, farLeft, nearRight, farRight;
};

Frustum frustumOf(const Mode7::Camera& camera) {
    const float leftAngle = camera.angle - camera.fovHalf;
    const float rightAngle = camera.angle + camera.fovHalf;
    const sf::Vector2f leftRay(std::cos(leftAngle), std::sin(leftAngle));
    const sf::Vector2f rightRay(std::cos(rightAngle), std::sin(rightAngle));
    return {camera.position + camera.nearDistance * leftRay,
            camera.position + camera.farDistance * leftRay,
            camera.position + camera.nearDistance * rightRay,
            camera.position + camera.farDistance * rightRay};
}

struct RowEnds {
    sf::Vector2f left, right;
};

// Course points under the left edge of the first pixel and of the pixel past the last one of
// row r (1 <= r < height).
RowEnds rowEndsOf(const Frustum& frustum, bool perspective, unsigned r, unsigned height) {
    const float t = static_cast<float>(r) / static_cast<float>(height);
    if (perspective) {
        return {frustum.nearLeft + (frustum.farLeft - frustum.nearLeft) / t,
                frustum.nearRight + (frustum.farRight - frustum.nearRight) / t};
    }
    return {frustum.nearLeft + (frustum.farLeft - frustum.nearLeft) * (1.0f - t),
            frustum.nearRight + (frustum.farRight - frustum.nearRight) * (1.0f - t)};
}

float columnFraction(unsigned c, unsigned width) {
    return static_cast<float>(c) / static_cast<float>(width);
}

// c / width for every column. Kept from one picture to the next of the same width, per thread
// (the game draws from one thread, so the table is made once per window size).
const std::vector<float>& columnFractions(unsigned width) {
    thread_local std::vector<float> columns;
    if (columns.size() != width) {
        columns.resize(width);
        for (unsigned c = 0; c < width; c++) {
            columns[c] = columnFraction(c, width);
        }
    }
    return columns;
}

bool isFastRow(const RowEnds& ends) {
    for (const float v : {ends.left.x, ends.left.y, ends.right.x, ends.right.y}) {
        if (!(std::fabs(v) <= FAST_ROW_LIMIT)) {
            return false;
        }
    }
    return true;
}

// Everything the pixel loops need, worked out once per picture.
struct Job {
    Source course, edges;
    const sf::Image* courseImage;
    const sf::Image* edgesImage;
    Frustum frustum;
    bool perspective;
    unsigned width, height;
    const std::vector<float>& columns;  // c / width for every column
    std::uint32_t* out;
    bool vector;
};

// Integer part of v towards zero, for any finite float: at 2^23 and beyond floats are integers.
float truncatedFloat(float v) {
    const float INTEGRAL_FROM = 8388608.0f;
    return std::fabs(v) < INTEGRAL_FROM ? static_cast<float>(static_cast<std::int32_t>(v)) : v;
}

// Position within the edge tile, 0..1, of a course coordinate. The remainder of v by 1/128,
// times 128, equals v * 128 minus its integer part exactly (scaling by a power of two is exact,
// and so is the remainder), and adding 1 to a negative remainder is the scaled form of adding
// 1/128: the same floats as the fmod form gives, without a division.
float tileFraction(float v) {
    float fraction = v * Mode7::EDGE_TILES_PER_UNIT;
    fraction -= truncatedFloat(fraction);
    return fraction < 0.0f ? fraction + 1.0f : fraction;
}

std::uint32_t sourcePixel(const Source& s, float fx, float fy) {
    // fx and fy lie in [0, 1] here, so the products are small non-negative numbers.
    const unsigned x = std::min(static_cast<unsigned>(fx * s.widthF), s.width - 1);
    const unsigned y = std::min(static_cast<unsigned>(fy * s.heightF), s.height - 1);
    return loadPixel(s, static_cast<std::size_t>(y) * s.width + x);
}

// One row of pixels from firstColumn on, one pixel at a time without division. The sources are
// copied into locals so that the compiler knows the pixel stores cannot change them.
void scalarRow(const Job& job, const RowEnds& ends, std::uint32_t* out, unsigned firstColumn) {
    const Source course = job.course, edges = job.edges;
    const float* columns = job.columns.data();
    const unsigned width = job.width;
    const float lx = ends.left.x, ly = ends.left.y;
    const float dx = ends.right.x - ends.left.x, dy = ends.right.y - ends.left.y;
    for (unsigned c = firstColumn; c < width; c++) {
        const float u = columns[c];
        const float px = lx + dx * u, py = ly + dy * u;
        out[c] = (0.0f <= px && px <= 1.0f && 0.0f <= py && py <= 1.0f)
                     ? sourcePixel(course, px, py)
                     : sourcePixel(edges, tileFraction(px), tileFraction(py));
    }
}

// Rows too far out for the fast cores take the plain formula, pixel by pixel.
void plainRow(const Job& job, const RowEnds& ends, std::uint32_t* out) {
    for (unsigned c = 0; c < job.width; c++) {
        const sf::Vector2f p = ends.left + (ends.right - ends.left) * job.columns[c];
        out[c] = Mode7::toPixel(Mode7::samplePoint(*job.courseImage, *job.edgesImage, p));
    }
}

#ifdef RALLORA_X86
// A source image as the vector core reads it, with its constants already broadcast. The whole
// row loop works on such local copies: the pixel stores cannot change them.
struct VectorSource {
    const int* base;
    __m256 width, height;
    __m256i maxX, maxY, stride;
};

__attribute__((target("avx2"))) VectorSource vectorSource(const Source& s) {
    return {reinterpret_cast<const int*>(s.bytes), _mm256_set1_ps(s.widthF), _mm256_set1_ps(s.heightF),
            _mm256_set1_epi32(static_cast<int>(s.width - 1)), _mm256_set1_epi32(static_cast<int>(s.height - 1)),
            _mm256_set1_epi32(static_cast<int>(s.width))};
}

__attribute__((target("avx2"), always_inline)) inline int loadWord(const VectorSource& s, int index) {
    int word;
    std::memcpy(&word, s.base + index, sizeof(word));
    return word;
}

// The source pixels at fractions (fx, fy) of the image, as fastPixel finds them one at a time.
// Close up, where the course is magnified, most groups of eight pixels show at most two source
// pixels, those of the first and the last lane: two loads and a blend then replace the gather.
template <bool CLOSE_UP>
__attribute__((target("avx2"), always_inline)) inline __m256i gatherPixels(const VectorSource& s, __m256 fx,
                                                                           __m256 fy) {
    // Truncation gives 0x80000000 for anything out of range, which clamps like a negative.
    const __m256i x = _mm256_min_epu32(_mm256_cvttps_epi32(_mm256_mul_ps(fx, s.width)), s.maxX);
    const __m256i y = _mm256_min_epu32(_mm256_cvttps_epi32(_mm256_mul_ps(fy, s.height)), s.maxY);
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(y, s.stride), x);
    if (CLOSE_UP) {
        const __m256i first = _mm256_permutevar8x32_epi32(index, _mm256_setzero_si256());
        const __m256i last = _mm256_permutevar8x32_epi32(index, _mm256_set1_epi32(VECTOR_LANES - 1));
        const __m256i isFirst = _mm256_cmpeq_epi32(index, first);
        if (_mm256_movemask_epi8(_mm256_or_si256(isFirst, _mm256_cmpeq_epi32(index, last))) == -1) {
            const __m256i firstPixel = _mm256_set1_epi32(loadWord(s, _mm256_cvtsi256_si32(index)));
            const __m256i lastPixel = _mm256_set1_epi32(loadWord(s, _mm256_extract_epi32(index, VECTOR_LANES - 1)));
            return _mm256_blendv_epi8(lastPixel, firstPixel, isFirst);
        }
    }
    return _mm256_i32gather_epi32(s.base, index, 4);
}

__attribute__((target("avx2"), always_inline)) inline __m256 tileFractions(__m256 v) {
    const __m256 scaled = _mm256_mul_ps(v, _mm256_set1_ps(Mode7::EDGE_TILES_PER_UNIT));
    const __m256 fraction =
        _mm256_sub_ps(scaled, _mm256_round_ps(scaled, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    const __m256 negative = _mm256_cmp_ps(fraction, _mm256_setzero_ps(), _CMP_LT_OQ);
    return _mm256_add_ps(fraction, _mm256_and_ps(negative, _mm256_set1_ps(1.0f)));
}

template <bool CLOSE_UP>
__attribute__((target("avx2"))) void vectorRowOf(const Job& job, const RowEnds& ends, std::uint32_t* out) {
    const VectorSource course = vectorSource(job.course), edges = vectorSource(job.edges);
    const float* columns = job.columns.data();
    const unsigned width = job.width;
    const __m256 lx = _mm256_set1_ps(ends.left.x), ly = _mm256_set1_ps(ends.left.y);
    const __m256 dx = _mm256_set1_ps(ends.right.x - ends.left.x);
    const __m256 dy = _mm256_set1_ps(ends.right.y - ends.left.y);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    unsigned c = 0;
    for (; c + VECTOR_LANES <= width; c += VECTOR_LANES) {
        const __m256 u = _mm256_loadu_ps(columns + c);
        const __m256 px = _mm256_add_ps(lx, _mm256_mul_ps(dx, u));
        const __m256 py = _mm256_add_ps(ly, _mm256_mul_ps(dy, u));
        const __m256 inX = _mm256_and_ps(_mm256_cmp_ps(px, zero, _CMP_GE_OQ), _mm256_cmp_ps(px, one, _CMP_LE_OQ));
        const __m256 inY = _mm256_and_ps(_mm256_cmp_ps(py, zero, _CMP_GE_OQ), _mm256_cmp_ps(py, one, _CMP_LE_OQ));
        const __m256 inside = _mm256_and_ps(inX, inY);
        const int insideMask = _mm256_movemask_ps(inside);
        __m256i result;
        if (insideMask == 0xFF) {
            result = gatherPixels<CLOSE_UP>(course, px, py);
        } else if (insideMask == 0) {
            result = gatherPixels<false>(edges, tileFractions(px), tileFractions(py));
        } else {
            const __m256i onCourse = gatherPixels<false>(course, px, py);
            const __m256i offCourse = gatherPixels<false>(edges, tileFractions(px), tileFractions(py));
            result = _mm256_blendv_epi8(offCourse, onCourse, _mm256_castps_si256(inside));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + c), result);
    }
    scalarRow(job, ends, out, c);
}

// Whether a row shows the course so close up that groups of eight pixels mostly share one or
// two course pixels.
bool isCloseUpRow(const Job& job, const RowEnds& ends) {
    const float stepX = std::fabs(ends.right.x - ends.left.x) * job.course.widthF;
    const float stepY = std::fabs(ends.right.y - ends.left.y) * job.course.heightF;
    return (stepX + stepY) * CLOSE_UP_SPAN < static_cast<float>(job.width);
}

__attribute__((target("avx2"))) void vectorRow(const Job& job, const RowEnds& ends, std::uint32_t* out) {
    if (isCloseUpRow(job, ends)) {
        vectorRowOf<true>(job, ends, out);
    } else {
        vectorRowOf<false>(job, ends, out);
    }
}

bool detectVectorCore() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#else
void vectorRow(const Job& job, const RowEnds& ends, std::uint32_t* out) { scalarRow(job, ends, out, 0); }
bool detectVectorCore() { return false; }
#endif

// Rows firstRow up to (not including) endRow.
void renderRows(const Job& job, unsigned firstRow, unsigned endRow) {
    for (unsigned r = firstRow; r < endRow; r++) {
        std::uint32_t* out = job.out + static_cast<std::size_t>(r) * job.width;
        const RowEnds ends = rowEndsOf(job.frustum, job.perspective, r, job.height);
        if (!isFastRow(ends)) {
            plainRow(job, ends, out);
        } else if (job.vector) {
            vectorRow(job, ends, out);
        } else {
            scalarRow(job, ends, out, 0);
        }
    }
}

bool fitsVectorCore(const Source& source) {
    return static_cast<std::uint64_t>(source.width) * source.height <= MAX_VECTOR_SOURCE_PIXELS;
}

// Rows 1 and on of every job (row 0, the horizon, stays black), on the caller's thread or, for
// a large enough picture, shared with the pool as one range: the rows of job 0, then job 1's.
void renderJobs(const std::optional<Job>* jobs, std::size_t count, std::size_t pixelCount,
                unsigned threads) {
    const std::size_t rows = jobs[0]->height - 1;
    const auto body = [jobs, rows](std::size_t begin, std::size_t end) {
        while (begin < end) {
            const std::size_t job = begin / rows;
            const std::size_t first = begin - job * rows;
            const std::size_t last = std::min(end - job * rows, rows);
            renderRows(*jobs[job], static_cast<unsigned>(first) + 1,
                       static_cast<unsigned>(last) + 1);
            begin = job * rows + last;
        }
    };
    const bool parallel = threads > 1 || (threads == 0 && pixelCount >= PARALLEL_MIN_PIXELS);
    if (!parallel) {
        body(0, rows * count);
        return;
    }
    // Small bands of rows go to whichever thread asks next, so far rows (which cost more than
    // close ones) and a core taken by another program do not leave one thread with the most.
    WorkerPool::shared().run(rows * count, ROWS_PER_CHUNK, body);
}

}  // namespace

std::uint32_t Mode7::toPixel(const sf::Color& color) {
    const std::uint8_t bytes[4] = {color.r, color.g, color.b, color.a};
    std::uint32_t pixel;
    std::memcpy(&pixel, bytes, sizeof(pixel));
    return pixel;
}

void Mode7::fill(Pixels& pixels, const sf::Vector2u& size, const sf::Color& color) {
    pixels.assign(static_cast<std::size_t>(size.x) * size.y, toPixel(color));
}

bool Mode7::vectorCoreAvailable() {
    static const bool available = detectVectorCore();
    return available;
}

sf::Color Mode7::samplePoint(const sf::Image& course, const sf::Image& edges, const sf::Vector2f& p) {
    if (0.0f <= p.x && p.x <= 1.0f && 0.0f <= p.y && p.y <= 1.0f) {
        const sf::Vector2u size = course.getSize();
        if (size.x == 0 || size.y == 0) {
            return NEUTRAL_COLOR;
        }
        return course.getPixel(clampedIndex(p.x * static_cast<float>(size.x), size.x),
                               clampedIndex(p.y * static_cast<float>(size.y), size.y));
    }
    float fx = std::fmod(p.x, EDGE_TILE_PERIOD);
    float fy = std::fmod(p.y, EDGE_TILE_PERIOD);
    if (fx < 0.0f) fx += EDGE_TILE_PERIOD;
    if (fy < 0.0f) fy += EDGE_TILE_PERIOD;
    fx *= EDGE_TILES_PER_UNIT;
    fy *= EDGE_TILES_PER_UNIT;
    const sf::Vector2u tile = edges.getSize();
    if (tile.x == 0 || tile.y == 0) {
        return NEUTRAL_COLOR;
    }
    return edges.getPixel(clampedIndex(fx * static_cast<float>(tile.x), tile.x),
                          clampedIndex(fy * static_cast<float>(tile.y), tile.y));
}

sf::Image Mode7::renderReference(const sf::Image& course, const sf::Image& edges,
                                 const Camera& camera, const sf::Vector2u& size) {
    const Frustum frustum = frustumOf(camera);
    sf::Image image;
    image.create(size.x, size.y, OPAQUE_BLACK);
    if (size.y <= 1) {
        return image;
    }
    for (unsigned r = 1; r < size.y; r++) {
        const RowEnds ends = rowEndsOf(frustum, camera.perspective, r, size.y);
        for (unsigned c = 0; c < size.x; c++) {
            const float u = columnFraction(c, size.x);
            const sf::Vector2f p = ends.left + (ends.right - ends.left) * u;
            image.setPixel(c, r, samplePoint(course, edges, p));
        }
    }
    return image;
}

void Mode7::render(const sf::Image& course, const sf::Image& edges, const Camera& camera,
                   const sf::Vector2u& size, Pixels& pixels, Core core, unsigned threads) {
    const View view{camera, &pixels};
    renderViews(course, edges, &view, 1, size, core, threads);
}

void Mode7::renderViews(const sf::Image& course, const sf::Image& edges, const View* views,
                        std::size_t count, const sf::Vector2u& size, Core core,
                        unsigned threads) {
    const std::size_t pixelCount = static_cast<std::size_t>(size.x) * size.y;
    const std::uint32_t black = toPixel(OPAQUE_BLACK);
    for (std::size_t v = 0; v < count; v++) {
        Pixels& pixels = *views[v].pixels;
        pixels.resize(pixelCount);
        std::fill(pixels.begin(), pixels.begin() + std::min<std::size_t>(size.x, pixelCount),
                  black);
    }
    if (size.y <= 1 || pixelCount == 0 || count == 0) {
        return;
    }

    const Source courseSource = makeSource(course), edgesSource = makeSource(edges);
    const bool vector = core != Core::SCALAR && vectorCoreAvailable() &&
                        fitsVectorCore(courseSource) && fitsVectorCore(edgesSource);
    const std::vector<float>& columns = columnFractions(size.x);
    // At most the split screen's two views; more are rendered in turns of that many.
    constexpr std::size_t MOST_VIEWS_AT_ONCE = 2;
    for (std::size_t first = 0; first < count; first += MOST_VIEWS_AT_ONCE) {
        const std::size_t inTurn = std::min(MOST_VIEWS_AT_ONCE, count - first);
        std::array<std::optional<Job>, MOST_VIEWS_AT_ONCE> jobs;
        for (std::size_t v = 0; v < inTurn; v++) {
            const Camera& camera = views[first + v].camera;
            jobs[v].emplace(Job{courseSource, edgesSource, &course, &edges, frustumOf(camera),
                                camera.perspective, size.x, size.y, columns,
                                views[first + v].pixels->data(), vector});
        }
        renderJobs(jobs.data(), inTurn, pixelCount * inTurn, threads);
    }
}

sf::Image Mode7::render(const sf::Image& course, const sf::Image& edges, const Camera& camera,
                        const sf::Vector2u& size) {
    Pixels pixels;
    sf::Image image;
    render(course, edges, camera, size, pixels, image);
    return image;
}

void Mode7::render(const sf::Image& course, const sf::Image& edges, const Camera& camera,
                   const sf::Vector2u& size, Pixels& pixels, sf::Image& image) {
    render(course, edges, camera, size, pixels);
    if (pixels.empty()) {
        image.create(size.x, size.y);
    } else {
        image.create(size.x, size.y, reinterpret_cast<const sf::Uint8*>(pixels.data()));
    }
}

sf::Vector2u Mode7::copyArea(const sf::Image& image, const sf::IntRect& area, Pixels& pixels) {
    const sf::Vector2u size = image.getSize();
    const long left = std::max<long>(area.left, 0);
    const long top = std::max<long>(area.top, 0);
    const long right = std::min<long>(static_cast<long>(area.left) + area.width, size.x);
    const long bottom = std::min<long>(static_cast<long>(area.top) + area.height, size.y);
    if (right <= left || bottom <= top) {
        pixels.clear();
        return {0, 0};
    }
    const unsigned width = static_cast<unsigned>(right - left);
    const unsigned height = static_cast<unsigned>(bottom - top);
    pixels.resize(static_cast<std::size_t>(width) * height);
    const sf::Uint8* source = image.getPixelsPtr();
    for (unsigned row = 0; row < height; row++) {
        const std::size_t from = (static_cast<std::size_t>(top + row) * size.x + left) * 4;
        std::memcpy(pixels.data() + static_cast<std::size_t>(row) * width, source + from, width * 4u);
    }
    return {width, height};
}
