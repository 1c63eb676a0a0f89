import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function RecipesPage() {
  return <RoutePlaceholder title="Recipes" />;
}
