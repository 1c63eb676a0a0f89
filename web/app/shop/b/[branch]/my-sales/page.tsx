import { MySalesRoute } from './MySalesRoute';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function MySalesPageRoute() {
  return <MySalesRoute />;
}
