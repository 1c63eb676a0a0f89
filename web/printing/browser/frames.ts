/** One animation frame, or a short timer where the page has none (a hidden tab, a test). */
export function nextFrame(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => resolve());
    else setTimeout(resolve, 16);
  });
}

export async function twoFrames(): Promise<void> {
  await nextFrame();
  await nextFrame();
}

export function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
