// The application's own code bundled into one script for a page of the stand-in, so the browser
// suite runs the real code inside the stand-in's origin (its cookies, its offline switch, its
// certificate) rather than a copy of it.
import { build, type Plugin } from 'esbuild';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

/** The web application's folder: the root every entry's imports resolve from. */
export const WEB_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

export interface PageBundle {
  /** The entry's source: what it exports becomes the window global's members. */
  entry: string;
  /** The folder the entry's imports are relative to. */
  resolveDir: string;
  /** `tsx` when the entry itself renders. */
  loader?: 'ts' | 'tsx';
  /** Name of the window global that holds the bundled code. */
  globalName: string;
  plugins?: Plugin[];
  /** What the bundle holds, for the error when it comes out empty. */
  what: string;
}

/** One script for a page, built as the export builds it: production, no cloud origin set. */
export async function bundleForPage({ entry, resolveDir, loader = 'ts', globalName, plugins = [], what }: PageBundle): Promise<string> {
  const result = await build({
    stdin: { contents: entry, resolveDir, loader },
    bundle: true,
    format: 'iife',
    globalName,
    platform: 'browser',
    target: 'es2022',
    write: false,
    logLevel: 'silent',
    jsx: 'automatic',
    plugins,
    define: {
      'process.env.NEXT_PUBLIC_KALVENDRIX_CLOUD_ORIGIN': '""',
      'process.env.NEXT_PUBLIC_KALVENDRIX_CLOUD_HOSTS': '""',
      'process.env.NODE_ENV': '"production"',
    },
  });
  const [output] = result.outputFiles;
  if (!output) throw new Error(`the ${what} bundle came out empty`);
  return output.text;
}
