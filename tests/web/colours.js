// A screenshot's colours: a PNG decoded (8-bit RGB or RGBA, not interlaced, as Chromium writes
// them) into the share of its pixels in each of 64 coarse colours.
"use strict";
const zlib = require("zlib");

function pixels(png) {
  let offset = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString("ascii", offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error("a PNG this check does not read");
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? row[x - channels] : 0, up = previous[x], corner = x >= channels ? previous[x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      row[x] = value & 255;
    }
    for (let x = 0; x < width; ++x) for (let c = 0; c < 3; ++c) out[(y * width + x) * 3 + c] = row[x * channels + c];
    [previous, row] = [row, previous];
  }
  return { width, height, rgb: out };
}

/// The share of the picture's pixels in each of 4 x 4 x 4 colour boxes, and its size; of the rows
/// from `top` to `bottom` (shares of the height) when given.
function colours(png, top = 0, bottom = 1) {
  const { width, height, rgb } = pixels(png);
  const shares = new Array(64).fill(0);
  const first = Math.floor(top * height) * width * 3, last = Math.floor(bottom * height) * width * 3;
  for (let i = first; i < last; i += 3) shares[(rgb[i] >> 6) * 16 + (rgb[i + 1] >> 6) * 4 + (rgb[i + 2] >> 6)] += 1;
  const count = (last - first) / 3;
  return { width, height, shares: shares.map((n) => n / count) };
}

/// The middle of the pixels near `rgb` (within `tolerance` in each channel), in points of a page
/// drawn at `scale` pixels a point, and their share of the picture; null when there are none.
function find(png, rgb, tolerance, scale) {
  const { width, height, rgb: data } = pixels(png);
  let n = 0, sx = 0, sy = 0;
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 3;
      if (Math.abs(data[i] - rgb[0]) <= tolerance && Math.abs(data[i + 1] - rgb[1]) <= tolerance && Math.abs(data[i + 2] - rgb[2]) <= tolerance) {
        ++n; sx += x; sy += y;
      }
    }
  return n === 0 ? null : { x: sx / n / scale, y: sy / n / scale, share: n / (width * height) };
}

/// How much of the picture changed colour box between two pictures, from 0 to 1.
function differs(a, b) {
  return a.shares.reduce((sum, share, i) => sum + Math.abs(share - b.shares[i]), 0) / 2;
}

/// The colour boxes holding at least 2 % of the picture, biggest first, as "rgb share" words.
function describe(picture) {
  return picture.shares.map((share, i) => ({ share, i })).filter((c) => c.share >= 0.02).sort((a, b) => b.share - a.share)
    .map((c) => `${(c.i >> 4) & 3}${(c.i >> 2) & 3}${c.i & 3}:${(100 * c.share).toFixed(0)}%`).join(" ") +
    ` (${picture.width}x${picture.height})`;
}

module.exports = { colours, differs, describe, find };
