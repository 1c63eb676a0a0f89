/**
 * The Power BI dashboard address the frame may load: https on app.powerbi.com only. Anything else
 * ("javascript:…", another host, a typo) is no address, and the page shows how to set one up.
 */
export function powerBiEmbedAddress(value: unknown): string | null {
  if (typeof value !== 'string' || value.trim() === '') return null;
  try {
    const url = new URL(value.trim());
    return url.protocol === 'https:' && url.hostname === 'app.powerbi.com' ? url.toString() : null;
  } catch {
    return null;
  }
}
