// Debian's Chromium, headless, driven by playwright-core. Playwright's own browser downloads
// are not used: the executable is the system one.
import { chromium } from 'playwright-core';

export const kChromium = process.env.CHROMIUM ?? '/usr/bin/chromium';

// Quiet, offline, no GPU. WebGL2 then runs on ANGLE over SwiftShader (a CPU Vulkan device);
// --enable-unsafe-swiftshader opts in explicitly, since Chromium deprecated falling back to it
// on its own. Playwright gives every launch a fresh temporary profile (--user-data-dir).
export const kChromiumFlags = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
];

// Chromium's sandbox cannot start as root; everyone else keeps it.
const kIsRoot = typeof process.getuid === 'function' && process.getuid() === 0;

export function launchChromium() {
  return chromium.launch({
    executablePath: kChromium,
    headless: true,
    chromiumSandbox: !kIsRoot,
    args: kChromiumFlags,
  });
}

// A portrait phone: 390x844 CSS pixels at twice the density, touch input, mobile viewport.
export const kPhone = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 2,
  isMobile: true,
  hasTouch: true,
};
