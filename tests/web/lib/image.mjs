// Looks at a PNG screenshot with the browser's own decoder (no image package needed).

// Returns { width, height, colours, dominant: [r,g,b,a], dominantShare } for the PNG bytes.
// `colours` counts distinct colours after dropping the low 2 bits of each channel, so
// antialiasing noise does not count as content.
export async function imageStats(browser, png) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
      const counts = new Map();
      for (let i = 0; i < data.length; i += 4) {
        const key = ((data[i] >> 2) << 18) | ((data[i + 1] >> 2) << 12) | ((data[i + 2] >> 2) << 6) | (data[i + 3] >> 2);
        counts.set(key, (counts.get(key) ?? 0) + 1);
      }
      let dominantKey = 0;
      let dominantCount = 0;
      for (const [key, count] of counts) {
        if (count > dominantCount) [dominantKey, dominantCount] = [key, count];
      }
      const channel = (shift) => ((dominantKey >> shift) & 63) << 2;
      return {
        width: bitmap.width,
        height: bitmap.height,
        colours: counts.size,
        dominant: [channel(18), channel(12), channel(6), channel(0)],
        dominantShare: dominantCount / (bitmap.width * bitmap.height),
      };
    }, png.toString('base64'));
  } finally {
    await page.close();
  }
}

// A screenshot is blank when one colour covers (nearly) all of it.
export function isBlank(stats) {
  return stats.colours < 2 || stats.dominantShare > 0.999;
}
